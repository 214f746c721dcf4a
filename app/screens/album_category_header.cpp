/*
 * Draws a collapsing category header whose height the list's scroll offset sets through
 * heightForOffset, between a bar 56 high and 128 high. Each resize moves and resizes the title
 * between its two ends and may ask for a larger picture; the picture arrives once or in growing
 * sizes through setImage, which keeps the widest copy and drops the blurred backdrop so the next
 * paint remakes it at the expanded size. Painting stacks the bar's colour, the blurred picture
 * sliding up, a veil and a top shade.
 */
#include "album_category_header.h"

#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>

#include <utility>

#include "navigation/navigator.h"
#include "screens/album_category_item.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/image_blur.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString AlbumCategoryHeader::backTip = QStringLiteral("返回");

namespace {

constexpr int kIconSize = 24;
constexpr int kButtonSize = 40;
// Title: its place and size at the two ends; in between they follow the
// header's height.
constexpr int kTitleCollapsedX = 72;
constexpr int kTitleExpandedX = 16;
constexpr int kTitleExpandedBottom = 16;
constexpr int kTitleRightMargin = 16;
constexpr int kTitleCollapsedSize = 20;
constexpr int kTitleExpandedSize = 28;

// t = 0 gives a, t = 1 gives b.
qreal lerp(qreal a, qreal b, qreal t)
{
    return a + (b - a) * t;
}

} // namespace

AlbumCategoryHeader::AlbumCategoryHeader(AlbumCategory albumCategory, QWidget *parent)
    : QWidget(parent)
    , m_albumCategory(std::move(albumCategory))
    , m_url(AlbumCategoryItem::imageUrl(m_albumCategory))
{
    setObjectName(QStringLiteral("albumCategoryHeader"));
    setProperty("heroTag", m_albumCategory.name);
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_back = makeIconButton(
        materialIcon(QStringLiteral("arrow_back"), Qt::white, kIconSize), backTip, this, kIconSize);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setFixedSize(kButtonSize, kButtonSize);
    // Centred in the collapsed bar: (56 − 40) / 2 = 8 from the top.
    m_back->move(4, (collapsedHeight - kButtonSize) / 2);
    connect(m_back, &QToolButton::clicked, this, &AlbumCategoryHeader::goBack);

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(palette);
    m_title->setFullText(m_albumCategory.name);

    // Starts expanded; the width stays as it is until a parent sizes it.
    resize(width(), expandedHeight);
    layoutTitle();
}

AlbumCategoryHeader::~AlbumCategoryHeader() = default;

int AlbumCategoryHeader::heightForOffset(int scrollOffset)
{
    // Offset 0 gives 128, offset 50 gives 78, offset 100 or more gives 56, and a negative offset
    // still gives 128.
    return qBound(collapsedHeight, expandedHeight - scrollOffset, expandedHeight);
}

void AlbumCategoryHeader::ensureLoaded()
{
    // Nothing to fetch without an address or after a failure; a hidden header waits, since
    // showEvent calls again.
    if (m_url.isEmpty() || m_failed || !isVisible())
        return;
    // Enough for the expanded header at its width; the blur needs no more.
    const QSize pixels = (QSizeF(width(), expandedHeight) * devicePixelRatioF()).toSize();
    if (pixels.isEmpty())
        return;
    // Only a need for more pixels starts a new request; a header that shrinks keeps what it has. A
    // width of 400 at ratio 2 asks for 800 × 256.
    if (m_requested.isValid() && m_requested.width() >= pixels.width()
        && m_requested.height() >= pixels.height())
        return;
    m_requested = pixels;
    // When fetch hands back an image at once it is applied here; otherwise the callback applies it
    // when it arrives.
    const std::optional<QImage> now
        = m_requests.fetch(this, m_url, pixels, [this](const QImage &image) { setImage(image); });
    if (now)
        setImage(*now);
}

void AlbumCategoryHeader::setImage(const QImage &image)
{
    // A failed request counts as failure only while no picture has arrived at all.
    if (image.isNull()) {
        // When only a larger copy failed, the smaller one stays.
        if (m_image.isNull())
            m_failed = true;
    } else if (m_image.isNull() || image.width() >= m_image.width()) {
        m_image = image;
        // The old backdrop belongs to the old picture; clearing it makes the next paint blur the
        // new one.
        m_backdrop = QImage();
        update();
    }
    // Emitted for every answer, including a failure and a copy that was ignored.
    Q_EMIT imageSettled();
}

const QImage &AlbumCategoryHeader::backdrop()
{
    const qreal dpr = devicePixelRatioF();
    // In device pixels, so the blur is made at the screen's own resolution.
    const QSize target = (QSizeF(width(), expandedHeight) * dpr).toSize();
    if (m_image.isNull() || target.isEmpty()) {
        m_backdrop = QImage();
        return m_backdrop;
    }
    if (m_backdrop.isNull() || m_backdrop.size() != target) {
        // Cover the expanded header, centred, then blur.
        const QImage scaled
            = m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        // A 1000 × 500 picture for an 800 × 256 target scales by 0.8 to 800 × 400, then the middle
        // 256 rows are kept, from row 72.
        const QImage cut = scaled.copy((scaled.width() - target.width()) / 2,
            (scaled.height() - target.height()) / 2, target.width(), target.height());
        // The sigma is scaled by the pixel ratio so the blur looks the same in logical pixels.
        m_backdrop = ImageBlur::gaussian(cut, blurSigma * dpr);
        // The backdrop then measures the header's width and expanded height in logical pixels.
        m_backdrop.setDevicePixelRatio(dpr);
    }
    return m_backdrop;
}

void AlbumCategoryHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    // Shows alone when there is no picture, as for a failed load.
    painter.fillRect(area, Theme::current().primary);

    const QImage &picture = backdrop();
    if (!picture.isNull()) {
        // While collapsing, the picture slides up at half the pace.
        const qreal shift = (expandedHeight - height()) / 2.0;
        painter.drawImage(QRectF(0, -shift, width(), expandedHeight), picture);
    }
    painter.fillRect(area, QColor(0, 0, 0, 128));

    QLinearGradient shade(QPointF(0, 0), QPointF(0, area.height() * 0.3));
    shade.setColorAt(0.0, QColor(0, 0, 0, 0x60));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, area.width(), area.height() * 0.3), shade);
}

void AlbumCategoryHeader::layoutTitle()
{
    // 0 collapsed, 1 expanded.
    const qreal t = qreal(height() - collapsedHeight) / (expandedHeight - collapsedHeight);
    // Clamped so a height outside the two ends keeps the title at that end.
    const qreal expansion = qBound<qreal>(0.0, t, 1.0);
    QFont font = Theme::font(qRound(lerp(kTitleCollapsedSize, kTitleExpandedSize, expansion)));
    font.setWeight(QFont::Medium);
    // Only a changed size sets the font, since rounding often leaves it the same across small
    // resizes.
    if (m_title->font() != font)
        m_title->setFont(font);
    const int lineHeight = QFontMetrics(font).height();
    // Puts the single line in the middle of the bar once collapsed.
    const qreal collapsedBottom = (collapsedHeight - lineHeight) / 2.0;
    const int bottom = qRound(lerp(collapsedBottom, kTitleExpandedBottom, expansion));
    const int x = qRound(lerp(kTitleCollapsedX, kTitleExpandedX, expansion));
    // The width never goes below zero on a header narrower than its margins.
    m_title->setGeometry(
        x, height() - bottom - lineHeight, qMax(0, width() - x - kTitleRightMargin), lineHeight);
}

void AlbumCategoryHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTitle();
    // A wider header may need a larger picture.
    ensureLoaded();
}

void AlbumCategoryHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureLoaded();
}

void AlbumCategoryHeader::goBack()
{
    // A header outside any navigator does nothing on back.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}
