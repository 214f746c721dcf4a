#include "song_item.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "config/global_cdn_config.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_downloads.h"
#include "screens/web_page_opener.h"
#include "utils/song_html.h"
#include "widgets/material_icon.h"
#include "widgets/network_avatar.h"
#include "widgets/theme.h"

const QString SongItem::webPageTip = QStringLiteral("打开网页");
const QString SongItem::downloadTip = QStringLiteral("下载音频");
const QString SongItem::cancelDownloadTip = QStringLiteral("取消下载");
const QString SongItem::shareTip = QStringLiteral("分享");

namespace {

constexpr int kAvatarSize = 40;
constexpr int kIconSize = 24;
constexpr int kMinRowHeight = 64;
constexpr qreal kCardRadius = 8.0;

bool hasText(const std::optional<QString> &s)
{
    return s && !s->isEmpty();
}

// One line of text, cut with "…" to the width it gets. The full text is its
// accessible name (screen readers read all of it) and, when cut, its tooltip.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget *parent)
        : QLabel(parent)
    {
        setTextFormat(Qt::PlainText); // titles are never markup
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setFullText(const QString &text)
    {
        // Line breaks in a title would break the one-line row.
        m_full = text.simplified();
        setAccessibleName(m_full);
        updateElided();
    }

    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        return QSize(fontMetrics().horizontalAdvance(m_full) + m.left() + m.right(),
            fontMetrics().height() + m.top() + m.bottom());
    }
    QSize minimumSizeHint() const override { return QSize(0, sizeHint().height()); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        updateElided();
    }

private:
    void updateElided()
    {
        const QString shown
            = fontMetrics().elidedText(m_full, Qt::ElideRight, qMax(0, contentsRect().width()));
        if (text() != shown)
            setText(shown);
        setToolTip(shown == m_full ? QString() : Qt::convertFromPlainText(m_full));
    }

    QString m_full;
};

QToolButton *makeIconButton(QWidget *parent, const QString &name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(materialIcon(icon, Theme::current().secondary, kIconSize));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

SongItem::SongItem(Song song, Artist artist, TapAction onTap, QWidget *parent)
    : QFrame(parent)
{
    build();
    bind(std::move(song), std::move(artist), std::move(onTap));
}

SongItem::~SongItem() = default;

void SongItem::build()
{
    setObjectName(QStringLiteral("songItem"));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card (Enter or Space taps it); a click does not leave
    // a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const ColorScheme &scheme = Theme::current();

    m_avatar = new NetworkAvatar(kAvatarSize, this);
    m_avatar->setObjectName(QStringLiteral("avatar"));

    auto *title = new ElidedLabel(this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(Theme::font(15));
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, scheme.onSurface);
    title->setPalette(titlePalette);
    m_title = title;

    auto *subtitle = new ElidedLabel(this);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    subtitle->setFont(Theme::font(12));
    QPalette subtitlePalette = subtitle->palette();
    QColor dimmed = scheme.onSurface;
    dimmed.setAlpha(170);
    subtitlePalette.setColor(QPalette::WindowText, dimmed);
    subtitle->setPalette(subtitlePalette);
    m_subtitle = subtitle;

    // A thin bar under the texts; its place is kept while no download runs,
    // so rows keep one height.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setAccessibleName(QStringLiteral("下载进度"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(progressPolicy);
    QColor track = scheme.onSurface;
    track.setAlpha(40);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 1px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 1px; background: %2; }")
            .arg(track.name(QColor::HexArgb), scheme.secondary.name()));
    m_progress->hide();

    m_webPageButton
        = makeIconButton(this, QStringLiteral("webPageButton"), QStringLiteral("text_fields"), webPageTip);
    m_downloadButton = makeIconButton(
        this, QStringLiteral("downloadButton"), QStringLiteral("file_download"), downloadTip);
    m_cancelButton = makeIconButton(
        this, QStringLiteral("cancelDownloadButton"), QStringLiteral("close"), cancelDownloadTip);
    m_cancelButton->hide();
    m_shareButton = new SharePopupMenuAndroid(this);
    m_shareButton->setAccessibleName(shareTip);
    m_shareButton->setFocusPolicy(Qt::TabFocus);

    connect(m_webPageButton, &QToolButton::clicked, this, &SongItem::openWebPage);
    connect(m_downloadButton, &QToolButton::clicked, this, &SongItem::startDownload);
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        if (m_downloads)
            m_downloads->cancel(m_song.id);
    });

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addSpacing(2);
    texts->addWidget(m_progress);
    texts->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_webPageButton);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_shareButton);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 4, 8);
    row->setSpacing(12);
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addLayout(buttons);

    // One height for every row, with or without artwork: lists place rows
    // by index.
    setFixedHeight(qMax(kMinRowHeight, row->sizeHint().height()));
}

void SongItem::bind(Song song, Artist artist, TapAction onTap)
{
    m_song = std::move(song);
    m_artist = std::move(artist);
    m_onTap = std::move(onTap);
    m_pressed = false;
    refresh();
}

void SongItem::refresh()
{
    if (hasText(m_song.avatarSq)) {
        m_avatar->setUrl(QUrl(*m_song.avatarSq));
        m_avatar->show();
    } else {
        m_avatar->setUrl(QUrl());
        m_avatar->hide();
    }

    const QString title = titleText(m_song);
    const QString subtitle = artistTime(m_song);
    static_cast<ElidedLabel *>(m_title)->setFullText(title);
    static_cast<ElidedLabel *>(m_subtitle)->setFullText(subtitle);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);

    m_webPageButton->setVisible(hasSongHtml(m_song));

    m_shareButton->setAuthor(title);
    m_shareButton->setName(subtitle);
    m_shareButton->setSrc(m_song.path);
    m_shareButton->setPoster(sharePoster(m_song, m_artist));
    m_shareButton->setSong(m_song);
    m_shareButton->setIsShareUrl(false);
    m_shareButton->setShareUrl(QString());
    m_shareButton->setIconColor(Theme::current().secondary);

    refreshDownload();
}

void SongItem::setDownloads(SongDownloads *downloads)
{
    if (downloads == m_downloads)
        return;
    if (m_downloads)
        disconnect(m_downloads, nullptr, this, nullptr);
    m_downloads = downloads;
    if (m_downloads) {
        connect(m_downloads, &SongDownloads::changed, this, [this](qint64 songId) {
            if (songId == m_song.id)
                refreshDownload();
        });
    }
    refreshDownload();
}

SongDownloads *SongItem::downloads()
{
    if (!m_downloads)
        setDownloads(new SongDownloads(this));
    return m_downloads;
}

void SongItem::refreshDownload()
{
    const std::optional<SongDownloads::Progress> progress
        = m_downloads ? m_downloads->progress(m_song.id) : std::nullopt;
    m_progress->setVisible(progress.has_value());
    m_cancelButton->setVisible(progress.has_value());
    if (!progress)
        return;
    if (progress->total > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp<qint64>(progress->received * 1000 / progress->total, 0, 1000)));
    } else {
        // Size not known yet: a busy bar.
        m_progress->setRange(0, 0);
    }
}

QList<QWidget *> SongItem::focusChain() const
{
    return { const_cast<SongItem *>(this), m_webPageButton, m_downloadButton, m_cancelButton, m_shareButton };
}

void SongItem::openWebPage()
{
    // An episode can have the flags of a page without an address for one.
    if (getHtmlUrl(m_song).isEmpty())
        return;
    WebPageOpener::openSongPage(this, m_song);
}

void SongItem::startDownload()
{
    downloads()->start(this, m_song, downloadFileName(m_song));
}

void SongItem::tap()
{
    // A copy: the action may rebind this row (or end it) while it runs.
    const TapAction action = m_onTap;
    if (action)
        action();
}

bool SongItem::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        update();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void SongItem::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(hasFocus() ? QPen(scheme.secondary, 1.5) : Qt::NoPen);
    painter.setBrush(underMouse() ? scheme.surface.lighter(115) : scheme.surface);
    painter.drawRoundedRect(card, kCardRadius, kCardRadius);
}

void SongItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    event->accept();
}

void SongItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    event->accept();
    // Released outside the card: the press is taken back.
    if (rect().contains(event->position().toPoint()))
        tap();
}

void SongItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        event->accept();
        tap();
        return;
    default:
        // Arrows and paging go on to the list.
        QFrame::keyPressEvent(event);
    }
}

QString SongItem::artistTime(const Song &song)
{
    QStringList parts;
    if (hasText(song.artistName))
        parts << *song.artistName;
    if (hasText(song.time))
        parts << *song.time;
    return parts.join(QLatin1Char('-'));
}

QString SongItem::titleText(const Song &song)
{
    return hasText(song.title) ? *song.title : artistTime(song);
}

std::optional<QString> SongItem::sharePoster(const Song &song, const Artist &artist)
{
    if (hasText(song.avatarSq))
        return song.avatarSq;
    if (artist.artMedium)
        return QStringLiteral("https://") + GlobalCdnConfig::settings().img + QLatin1Char('/')
            + artist.shortName + QStringLiteral(".png");
    return std::nullopt;
}

QString SongItem::downloadFileName(const Song &song)
{
    QString base = artistTime(song);
    if (base.isEmpty())
        base = hasText(song.title) ? *song.title : QString::number(song.id);
    return base + QStringLiteral(".mp3");
}
