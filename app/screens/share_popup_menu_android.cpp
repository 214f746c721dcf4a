#include "share_popup_menu_android.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "blocs/abp_mark_bloc.h"
#include "scope/scope.h"
#include "widgets/icon_button.h"
#include "utils/path_resolution.h"
#include "utils/share_util.h"

namespace {

constexpr int shareIconSize = 24;

// The usual share glyph: three dots joined by two strokes.
QIcon shareIcon(const QColor &color, qreal dpr)
{
    QPixmap pixmap(QSize(shareIconSize, shareIconSize) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF right1(17.5, 5.5), left(6.5, 12.0), right2(17.5, 18.5);
    p.setPen(QPen(color, 1.8));
    p.drawLine(left, right1);
    p.drawLine(left, right2);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (const QPointF &c : { right1, left, right2 })
        p.drawEllipse(c, 3.0, 3.0);
    return QIcon(pixmap);
}

} // namespace

SharePopupMenuAndroid::SharePopupMenuAndroid(QWidget *parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("shareButton"));
    setUpIconButton(this, shareIcon(m_iconColor, devicePixelRatioF()), QStringLiteral("分享"), shareIconSize);
    connect(this, &QToolButton::clicked, this, &SharePopupMenuAndroid::showMenuSelection);
}

SharePopupMenuAndroid::~SharePopupMenuAndroid() = default;

void SharePopupMenuAndroid::setIconColor(const QColor &color)
{
    m_iconColor = color;
    setIcon(shareIcon(m_iconColor, devicePixelRatioF()));
}

void SharePopupMenuAndroid::showMenuSelection()
{
    // The mark goes out first and on its own: it does not wait for, or
    // depend on, the short-link request.
    if (m_song)
        markShared();

    if (m_isShareUrl) {
        shareSongTinyUrl(anchorRect(), m_author, m_name, encodeFullUri(m_shareUrl));
        return;
    }
    const QString page = shareSongPageUrl(m_name, m_author, m_poster, m_src, m_song);
    shareSongTinyUrl(anchorRect(), m_author, m_name, page);
}

void SharePopupMenuAndroid::markShared()
{
    // The app's scope always provides the processor; a button without one
    // handed in and outside every scope is a wiring mistake and throws.
    const std::shared_ptr<AbpMarkBloc> bloc = m_markBloc ? m_markBloc : Scope::lookupFrom<AbpMarkBloc>(this);
    bloc->add(MarkSongShared { *m_song });
}

QRect SharePopupMenuAndroid::anchorRect() const
{
    const QWidget *w = window();
    return shareAnchorRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}
