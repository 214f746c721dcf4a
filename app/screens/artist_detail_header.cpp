/*
 * Lays out and paints a programme's collapsing header. setArtist resets every per-programme field,
 * picks the picture source and decides which controls show. A source built from artMedium is
 * fetched by ensureLoaded once the widget is visible; otherwise a random bundled banner is loaded
 * at once. backdrop() caches a cropped, blurred pixmap for the current size, and paintEvent draws
 * it under a veil and a top shade. The page drives setCollapse, which shrinks the fixed height and
 * reruns layoutChildren to pin the buttons to the bottom edge, elide the title and fade the chip.
 */
#include "artist_detail_header.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>

#include <utility>

#include "screens/artist_detail_page.h"
#include "widgets/icon_button.h"
#include "screens/image_helper.h"
#include "screens/share_popup_menu_android.h"
#include "utils/image_host.h"
#include "widgets/image_blur.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString ArtistDetailHeader::sortTip = QStringLiteral("切换排序");
const QString ArtistDetailHeader::shareTip = QStringLiteral("分享节目");
const QString ArtistDetailHeader::contactTip = QStringLiteral("联系节目");
const QString ArtistDetailHeader::pastLabel = QStringLiteral("专辑");
const QString ArtistDetailHeader::backTip = QStringLiteral("返回");

namespace {

constexpr int kButtonBox = 32;
constexpr int kButtonIcon = 22;
constexpr int kButtonBottom = 8;
// Right edges of the buttons, measured from the header's right edge.
constexpr int kSortRight = 8;
// With a 32-px box the sort button spans 8 to 40 px from the right edge, share 40 to 72 and
// contact 80 to 112.
constexpr int kShareRight = 40;
constexpr int kContactRight = 80;
// The chip's inset from the left edge and its gap above the bottom edge.
constexpr int kPastLeft = 12;
constexpr int kPastBottom = 2;
// The back button's box, larger than the bottom buttons' 32.
constexpr int kBackBox = 40;
constexpr int kTitleSize = 18;
// The blur hides fine detail, so it runs on a picture of half the size.
constexpr qreal kBackdropScale = 0.5;

// A white icon in a square box, over the picture.
QToolButton *headerButton(
    QWidget *parent, const QString &name, const QString &icon, int box, int size, const QString &tip)
{
    QToolButton *button = makeIconButton(materialIcon(icon, Qt::white, size), tip, parent, size);
    button->setObjectName(name);
    // The fixed box is larger than the icon, giving each button a margin around its glyph.
    button->setFixedSize(box, box);
    return button;
}

// The centred part of an image of imageSize with the aspect ratio of target.
QRectF coverSource(const QSizeF &imageSize, const QSizeF &target)
{
    // An empty target or image falls back to the whole image. Example: an 800x800 image and a
    // 400x100 target scale to an 800x200 crop, which starts at (0, 300).
    if (target.isEmpty() || imageSize.isEmpty())
        return QRectF(QPointF(0, 0), imageSize);
    const QSizeF crop = target.scaled(imageSize, Qt::KeepAspectRatio);
    return QRectF(
        QPointF((imageSize.width() - crop.width()) / 2, (imageSize.height() - crop.height()) / 2), crop);
}

} // namespace

ArtistDetailHeader::ArtistDetailHeader(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("artistDetailHeader"));
    // paintEvent always fills the whole area with the primary colour first, so Qt need not erase
    // the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The height is fixed by updateHeight; only the width follows the layout.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_back = headerButton(
        this, QStringLiteral("backButton"), QStringLiteral("arrow_back"), kBackBox, 24, backTip);
    // Hidden until the page calls setBackVisible.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &ArtistDetailHeader::backRequested);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    // Plain text, so a programme name is never read as markup.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::font(kTitleSize));
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::white);
    m_title->setPalette(titlePalette);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_sort = headerButton(this, QStringLiteral("sortButton"), QStringLiteral("sort_by_alpha"), kButtonBox,
        kButtonIcon, sortTip);
    connect(m_sort, &QToolButton::clicked, this, &ArtistDetailHeader::sortRequested);

    m_share = new SharePopupMenuAndroid(this);
    m_share->setObjectName(QStringLiteral("shareButton"));
    m_share->setFixedSize(kButtonBox, kButtonBox);
    m_share->setIconColor(Qt::white);
    m_share->setToolTip(shareTip);
    m_share->setAccessibleName(shareTip);

    m_contact = headerButton(this, QStringLiteral("contactButton"), QStringLiteral("chat_bubble"), kButtonBox,
        kButtonIcon, contactTip);
    connect(m_contact, &QToolButton::clicked, this, &ArtistDetailHeader::contactRequested);

    m_past = new QPushButton(pastLabel, this);
    m_past->setObjectName(QStringLiteral("pastChip"));
    m_past->setCursor(Qt::PointingHandCursor);
    m_past->setAccessibleName(pastLabel);
    m_past->setToolTip(QStringLiteral("往期专辑"));
    m_past->setFont(Theme::font(13));
    m_past->setStyleSheet(
        QStringLiteral("QPushButton#pastChip { color: white; background: rgba(255,255,255,46);"
                       " border: 1px solid rgba(255,255,255,90); border-radius: 14px; padding: 3px 14px; }"
                       "QPushButton#pastChip:hover { background: rgba(255,255,255,72); }"
                       "QPushButton#pastChip:pressed { background: rgba(255,255,255,100); }"
                       "QPushButton#pastChip:focus { border: 1px solid %1; }")
            .arg(Theme::current().secondary.name()));
    // Sized by its text and padding, never cut; at least as wide as high.
    m_past->setMinimumSize(28, 28);
    // Fades out as the header shrinks: the bar has no room for it.
    m_pastFade = new QGraphicsOpacityEffect(m_past);
    m_pastFade->setOpacity(1.0);
    m_past->setGraphicsEffect(m_pastFade);
    connect(m_past, &QPushButton::clicked, this, &ArtistDetailHeader::pastRequested);

    // Tab order follows the controls from left to right: back, chip, contact, share, sort.
    setTabOrder(m_back, m_past);
    setTabOrder(m_past, m_contact);
    setTabOrder(m_contact, m_share);
    setTabOrder(m_share, m_sort);

    // Starts as the plain bar until a programme is set.
    setArtist(std::nullopt);
}

ArtistDetailHeader::~ArtistDetailHeader() = default;

void ArtistDetailHeader::setArtist(std::optional<Artist> artist)
{
    m_artist = std::move(artist);
    // Restarting drops any answer for the previous picture, and clearing m_requested lets
    // ensureLoaded ask for the new one.
    m_requests.restart();
    m_requested = false;
    m_image = QImage();
    m_backdrop = QPixmap();
    m_source.clear();
    // A new programme always starts fully expanded.
    m_collapse = 0;

    const bool plain = !m_artist;
    // The title text gets a leading space; the accessible name uses the trimmed form.
    m_titleText = plain ? QString() : QStringLiteral(" ") + m_artist->name;
    m_title->setAccessibleName(m_titleText.trimmed());
    m_title->setVisible(!plain);
    m_share->setVisible(!plain);
    // The built-in list programme gets no sort button.
    m_sort->setVisible(!plain && m_artist->id != ArtistDetailPage::builtInListProgrammeId);
    m_contact->setVisible(!plain && m_artist->cbox.has_value());
    // Present counts, false included.
    m_past->setVisible(!plain && m_artist->past.has_value());

    if (!plain) {
        const Artist &a = *m_artist;
        m_share->setAuthor(a.name);
        m_share->setName(a.oneword);
        m_share->setPoster(imageHostUrl(a.shortName + QStringLiteral(".png")));
        m_share->setSrc(std::nullopt);
        m_share->setSong(std::nullopt);
        m_share->setIsShareUrl(true);
        m_share->setShareUrl(ArtistDetailPage::_getArtistShareUrl(a));

        // With artMedium, m_image stays null until ensureLoaded fetches it. Without it, a random
        // banner is read from resources at once; if that read fails, the failure is logged,
        // m_image stays null and the header paints plain primary.
        if (a.artMedium) {
            m_source = imageHostUrl(*a.artMedium);
        } else {
            m_source = ImageHelper::randomAssetUrl();
            QImage banner;
            if (!banner.load(ImageHelper::resourcePath(m_source)))
                qDebug().noquote() << "programme header: no picture at" << m_source;
            m_image = banner;
        }
    }
    // The height is set first, so layoutChildren places the buttons against the new bottom edge.
    updateHeight();
    layoutChildren();
    ensureLoaded();
    update();
    Q_EMIT backgroundChanged();
}

void ArtistDetailHeader::setCollapse(int px)
{
    // Clamped to 0..72; an unchanged value returns before any relayout or repaint.
    px = qBound(0, px, collapseRange);
    if (px == m_collapse)
        return;
    m_collapse = px;
    updateHeight();
    layoutChildren();
    update();
}

void ArtistDetailHeader::setBackVisible(bool visible)
{
    if (m_back->isVisibleTo(this) == visible)
        return;
    m_back->setVisible(visible);
    layoutChildren();
}

void ArtistDetailHeader::updateHeight()
{
    // The plain bar is always 56 high; otherwise 128 minus the collapse, e.g. a collapse of 30
    // gives 98.
    setFixedHeight(isPlain() ? collapsedHeight : expandedHeight - m_collapse);
}

void ArtistDetailHeader::layoutChildren()
{
    const int w = width();
    const int h = height();
    const bool backShown = m_back->isVisibleTo(this);
    // Centred in the 56-high top row: (56 - 40) / 2 = 8.
    m_back->move(8, (collapsedHeight - kBackBox) / 2);

    // At a height of 128 the buttons' top is 88; fully collapsed to 56 it is 16, which puts them
    // in the bar's row.
    const int buttonTop = h - kButtonBottom - kButtonBox;
    m_sort->move(w - kSortRight - kButtonBox, buttonTop);
    m_share->move(w - kShareRight - kButtonBox, buttonTop);
    m_contact->move(w - kContactRight - kButtonBox, buttonTop);

    // The title keeps clear of the buttons: they reach into the bar's row
    // once the header has shrunk.
    int reserve = 8;
    if (m_contact->isVisibleTo(this))
        reserve = kContactRight + kButtonBox + 4;
    else if (m_share->isVisibleTo(this))
        reserve = kShareRight + kButtonBox + 4;
    // The title starts at 52 px when the back button shows, else at 12.
    const int left = backShown ? 8 + kBackBox + 4 : 12;
    const int titleWidth = qMax(0, w - left - reserve);
    m_title->setGeometry(left, 0, titleWidth, collapsedHeight);
    // The label shows the elided form; a tooltip with the full trimmed name appears only when the
    // text was actually cut.
    const QString shown = m_title->fontMetrics().elidedText(m_titleText, Qt::ElideRight, titleWidth);
    if (m_title->text() != shown)
        m_title->setText(shown);
    m_title->setToolTip(shown == m_titleText ? QString() : Qt::convertFromPlainText(m_titleText.trimmed()));

    // Example for a 28-high chip: room is 128 - 2 - 28 - 56 = 42, so a collapse of 21 gives
    // opacity 0.5 and 42 or more gives 0.
    m_past->adjustSize();
    m_past->move(kPastLeft, h - kPastBottom - m_past->height());
    // Gone before it would reach the bar's row.
    const int room = (expandedHeight - kPastBottom - m_past->height()) - collapsedHeight;
    const qreal opacity = room > 0 ? qBound(0.0, 1.0 - qreal(m_collapse) / room, 1.0) : 1.0;
    m_pastFade->setOpacity(opacity);
    const bool pastWanted = m_artist && m_artist->past.has_value();
    // Runs after setArtist on every layout, so the fade can hide the chip even for a programme
    // that has past.
    m_past->setVisible(pastWanted && opacity > 0.0);
}

void ArtistDetailHeader::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
    ensureLoaded();
}

void ArtistDetailHeader::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ensureLoaded();
}

void ArtistDetailHeader::ensureLoaded()
{
    // Asks at most once per programme, not when a banner is already decoded, only for https
    // sources, and only while visible; resizeEvent and showEvent call it again until these hold.
    if (m_requested || !m_image.isNull() || !m_source.startsWith(QLatin1String("https://")) || !isVisible())
        return;
    m_requested = true;
    // The whole picture: it is blurred and cut to whatever width the header
    // gets. A failed picture leaves the place blank.
    const auto show = [this](const QImage &image) {
        if (!image.isNull())
            setImage(image);
    };
    // An empty QSize asks for the full picture. A cached answer comes back at once as the
    // optional; otherwise show runs later. A null image is ignored either way.
    const std::optional<QImage> now = m_requests.fetch(this, QUrl(m_source), QSize(), show);
    if (now)
        show(*now);
}

void ArtistDetailHeader::setImage(const QImage &image)
{
    m_image = image;
    // Clearing the cached backdrop makes the next paint rebuild it from the new picture.
    m_backdrop = QPixmap();
    update();
    Q_EMIT backgroundChanged();
}

const QPixmap &ArtistDetailHeader::backdrop()
{
    // Example: a width of 400 at ratio 2 gives full 800x256 and small 400x128. The height always
    // uses 128, so collapsing never invalidates the cache.
    const qreal dpr = devicePixelRatioF();
    const QSize full = (QSizeF(width(), expandedHeight) * dpr).toSize();
    const QSize small = (QSizeF(full) * kBackdropScale).toSize().expandedTo(QSize(1, 1));
    if (!m_backdrop.isNull() && m_backdrop.size() == full)
        return m_backdrop;
    QImage cover(small, QImage::Format_ARGB32_Premultiplied);
    // The primary colour shows through wherever no picture is drawn.
    cover.fill(Theme::current().primary);
    {
        QPainter p(&cover);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(
            QRectF(QPointF(0, 0), QSizeF(small)), m_image, coverSource(m_image.size(), QSizeF(small)));
    }
    // The sigma is scaled into the small image's pixels: 10 x 2 x 0.5 = 10 at ratio 2, which keeps
    // the blur the same in logical pixels.
    const QImage blurred = ImageBlur::gaussian(cover, blurSigma * dpr * kBackdropScale);
    m_backdrop = QPixmap::fromImage(blurred.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    m_backdrop.setDevicePixelRatio(dpr);
    return m_backdrop;
}

void ArtistDetailHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    const ColorScheme &scheme = Theme::current();
    if (isPlain()) {
        painter.fillRect(area, scheme.primary);
        return;
    }
    // A picture that has not come (or never will) leaves the place blank.
    painter.fillRect(area, scheme.primary);
    if (!m_image.isNull()) {
        // The picture keeps its expanded size and slides up at half the
        // speed as the header shrinks.
        painter.drawPixmap(QPointF(0, -m_collapse / 2.0), backdrop());
    }
    // The veil's alpha is qRound(255 x 0.3) = 77, over picture and plain fill alike.
    painter.fillRect(area, QColor(0, 0, 0, qRound(255 * veilOpacity)));

    // The shade covers the top 30 % of the current height, fading from translucent black to fully
    // transparent.
    QLinearGradient shade(QPointF(0, 0), QPointF(0, area.height() * 0.3));
    shade.setColorAt(0.0, QColor::fromRgba(0x90000000));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, area.width(), area.height() * 0.3), shade);
}
