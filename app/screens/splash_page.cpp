/*
 * Shows the start screen and then hands over to the home screen. The constructor loads the banner
 * and queues setUp. setUp sends the app-opened mark and starts a single-shot timer whose timeout
 * replaces this page with the home page on the nearest navigator. Painting stacks the blurred
 * banner, a half-black veil, a top shade and the centred motto. The blurred backdrop is cached and
 * dropped on every resize.
 */
#include "splash_page.h"

#include <QDebug>
#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include "blocs/abp_mark_bloc.h"
#include "navigation/navigator.h"
#include "screens/bottom_nav_home_page.h"
#include "scope/scope.h"
#include "widgets/image_blur.h"
#include "widgets/theme.h"

const QString SplashPage::motto = QStringLiteral("喜乐的心，乃是良药\nA cheerful heart is good medicine");
const QString SplashPage::bannerAsset = QStringLiteral(":/assets/banner.jpg");

namespace {
constexpr qreal kBlurSigma = 10.0;

// The screen the start screen gives way to.
QWidget *createHomePage()
{
    return new BottomNavHomePage;
}
} // namespace

SplashPage::SplashPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("splashPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A missing banner only gets logged: backdrop() then blurs a plain black image.
    if (!m_banner.load(bannerAsset))
        qDebug().noquote() << "start screen: no picture at" << bannerAsset;

    // Set-up waits for the event loop: by then the page sits in the window
    // and the host has registered the plug-ins the mark needs.
    QMetaObject::invokeMethod(this, &SplashPage::setUp, Qt::QueuedConnection);
}

SplashPage::~SplashPage() = default;

void SplashPage::setUp()
{
    // The flag makes the work below run only once, even if setUp is invoked again.
    if (m_setUpDone)
        return;
    m_setUpDone = true;
    startTime();

    Scope::lookupFrom<AbpMarkBloc>(this)->add(MarkAppOpened {});
}

void SplashPage::startTime()
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("startTimer"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SplashPage::navigationHome);
    m_timer->start(startDelayMs);
}

void SplashPage::navigationHome()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator) {
        qDebug() << "start screen: not on a navigator";
        return;
    }
    // The home page is created only now, when the timer fires.
    navigator->pushReplacement(PageRoute { createHomePage(), QString(), PageTransition::Standard });
}

void SplashPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Clearing the cached pixmap makes the next paint rebuild the backdrop at the new size.
    m_backdrop = QPixmap();
}

const QPixmap &SplashPage::backdrop()
{
    // The target is in device pixels, so the blur is never upscaled: a 400×800 page at ratio 2
    // gives an 800×1600 image.
    const QSize target = size() * devicePixelRatioF();
    if (m_backdrop.isNull() || m_backdrop.size() != target) {
        QImage cover(target, QImage::Format_RGB32);
        cover.fill(Qt::black);
        // Example: a 1000×500 banner covering 800×1600 scales to 3200×1600 and is drawn at x =
        // (800 − 3200) / 2 = −1200, so the centre shows.
        if (!m_banner.isNull()) {
            // Scale to cover, centred: the short side fills, the long side is cut.
            const QImage scaled
                = m_banner.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QPainter p(&cover);
            p.drawImage(
                QPoint((target.width() - scaled.width()) / 2, (target.height() - scaled.height()) / 2),
                scaled);
        }
        // The sigma is scaled by the ratio so the blur looks the same in logical pixels: at ratio
        // 2 it is 20 on the device image.
        m_backdrop = QPixmap::fromImage(ImageBlur::gaussian(cover, kBlurSigma * devicePixelRatioF()));
        // With the ratio set, drawPixmap at (0, 0) covers exactly the widget's logical size.
        m_backdrop.setDevicePixelRatio(devicePixelRatioF());
    }
    return m_backdrop;
}

void SplashPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();

    // 1 + 2: the banner, blurred, under black at 50 %.
    painter.drawPixmap(0, 0, backdrop());
    painter.fillRect(area, QColor(0, 0, 0, 128));

    // 3: a shade from the top edge down to 30 % of the height.
    QLinearGradient shade(QPointF(0, 0), QPointF(0, area.height() * 0.3));
    shade.setColorAt(0.0, QColor(0, 0, 0, 0x60));
    shade.setColorAt(1.0, QColor(0, 0, 0, 0));
    painter.fillRect(QRectF(0, 0, area.width(), area.height() * 0.3), shade);

    // 4: the motto, centred.
    QFont font = Theme::font(15);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(font);
    doc.setPlainText(motto);
    QTextCursor cursor(&doc);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    block.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(block);
    QTextCharFormat chars;
    chars.setForeground(QColor(255, 255, 255, 191)); // white at 75 %
    cursor.mergeCharFormat(chars);
    // Setting the width to idealWidth makes doc.size() report the longest line's width, which the
    // centring below relies on.
    doc.setTextWidth(doc.idealWidth());

    const QSizeF textSize = doc.size();
    // Example: with a 400×800 area and 300×60 text, the painter shifts by (50, 370).
    painter.translate((area.width() - textSize.width()) / 2, (area.height() - textSize.height()) / 2);
    doc.drawContents(&painter);
}
