/*
 * Draws a spinning vinyl record with the current cover in its middle, turning only while the
 * scope's SongModel plays without loading or failing. Each model change runs rebuild, which
 * starts, resumes or pauses a looping angle animation and hands the cover address to setCover.
 * ensureCover asks for an image sized to the cover circle in device pixels, and showCover keeps
 * the largest copy received. face caches disc and cover as a pixmap, and paintRecord draws it
 * rotated. A tap on the disc, or Space or Enter, runs the tap area or opens the player.
 */
#include "rotate_record_simple.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>
#include <QtMath>

#include <cmath>
#include <utility>

#include "navigation/screen_door.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "utils/record_cover.h"

namespace {

// The size hint when a layout gives no other size.
constexpr int kDefaultDiameter = 40;

// The centred part of an image that has the aspect ratio of target, so the
// image covers the target without being stretched.
QRectF coverSource(const QSizeF &imageSize, const QSizeF &target)
{
    // With an empty size the whole image is used, uncropped.
    if (target.isEmpty() || imageSize.isEmpty())
        return QRectF(QPointF(0, 0), imageSize);
    // Target 100x100 on a 400x300 image gives a 300x300 crop at offset (50, 0), the image's middle
    // square.
    const QSizeF crop = target.scaled(imageSize, Qt::KeepAspectRatio);
    return QRectF(
        QPointF((imageSize.width() - crop.width()) / 2, (imageSize.height() - crop.height()) / 2), crop);
}

} // namespace

RotateRecordSimple::RotateRecordSimple(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rotateRecord"));
    // Looked up from the widget: the frame is already its parent.
    m_songModel = Scope::lookupFrom<SongModel>(this);

    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(loopEndValue);
    // One pass from 0 to loopEndValue takes loopDuration, at a constant rate.
    m_animation->setDuration(int(loopDuration.count()));
    m_animation->setEasingCurve(QEasingCurve::Linear);
    // A loop count of -1 repeats until stopped, and this code never stops it, only pauses.
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });

    // Every model change, including position events, rechecks play state and cover.
    connect(m_songModel.get(), &SongModel::changed, this, &RotateRecordSimple::rebuild);
    // Run once now, so the record matches the model before any change arrives.
    rebuild();

    if (tappable()) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        setToolTip(QStringLiteral("正在播放"));
    }
    setAccessibleName(QStringLiteral("正在播放"));
}

RotateRecordSimple::RotateRecordSimple(TapArea tapArea, QWidget *parent)
    : RotateRecordSimple(parent)
{
    // The delegated constructor set up the record as tappable, since it had no tap area then; this
    // undoes that when the new area is empty.
    m_tapArea = std::move(tapArea);
    // A tap area without an action leaves nothing to invite a tap.
    if (!tappable()) {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
        setToolTip(QString());
    }
}

RotateRecordSimple::~RotateRecordSimple() = default;

double RotateRecordSimple::angle() const
{
    // In radians: paintRecord turns it into degrees.
    return m_animation->currentValue().toDouble();
}

bool RotateRecordSimple::isTurning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void RotateRecordSimple::setElapsedForTesting(std::chrono::milliseconds elapsed)
{
    const qint64 loop = loopDuration.count();
    // Wrapped into one loop: an elapsed time of 2.5 loops lands half way through a loop.
    m_animation->setCurrentTime(int(elapsed.count() % loop));
    update();
}

void RotateRecordSimple::setConcealed(bool concealed)
{
    // An unchanged value skips the repaint.
    if (m_concealed == concealed)
        return;
    m_concealed = concealed;
    update();
}

QSize RotateRecordSimple::sizeHint() const
{
    return QSize(kDefaultDiameter, kDefaultDiameter);
}

void RotateRecordSimple::rebuild()
{
    // Loop while there is sound, from wherever the value stands; otherwise
    // (paused, loading, stalled, failed) hold it.
    if (m_songModel->isPlaying() && !m_songModel->isLoading() && !m_songModel->hasFailed()) {
        // Stopped happens only before the first start, so the angle begins at 0 once; later a
        // paused record resumes at its angle without jumping back.
        if (m_animation->state() == QAbstractAnimation::Stopped)
            m_animation->start();
        else if (m_animation->state() == QAbstractAnimation::Paused)
            m_animation->resume();
    } else if (m_animation->state() == QAbstractAnimation::Running) {
        m_animation->pause();
    }
    // The cover follows the current artist, song and category on every change.
    setCover(recordCoverUrl(*m_songModel));
}

// An empty m_coverUrl never counts as settled, so the first call still resets state even when its
// address equals the empty default.
void RotateRecordSimple::setCover(const QString &address)
{
    // Rebuilds come with every position event; the address rarely changes.
    if (address == m_coverAddress && !m_coverUrl.isEmpty())
        return;
    m_coverAddress = address;
    m_coverUrl = QUrl(address);
    m_requests.restart();
    m_cover = QImage();
    m_coverFailed = false;
    // Clearing the requested size lets ensureCover ask again, at any size, for the new address.
    m_requested = QSize();
    m_face = QPixmap();
    update();
    ensureCover();
}

void RotateRecordSimple::ensureCover()
{
    // Nothing is asked for without an address, after a failure, or while hidden; showEvent calls
    // again once the widget is shown.
    if (m_coverUrl.isEmpty() || m_coverFailed || !isVisible())
        return;
    // Side in device pixels: disc width times coverFraction times the pixel ratio, rounded up.
    const qreal side = discRect().width() * coverFraction * devicePixelRatioF();
    const QSize pixels(qCeil(side), qCeil(side));
    if (pixels.isEmpty())
        return;
    // Only a larger size asks again: growing from 80 to 120 pixels refetches, while shrinking to
    // 60 keeps the 80-pixel request.
    if (m_requested.isValid() && m_requested.width() >= pixels.width())
        return;
    m_requested = pixels;

    // An image given at once is shown now; otherwise the callback shows it when it arrives.
    const std::optional<QImage> now
        = m_requests.fetch(this, m_coverUrl, pixels, [this](const QImage &image) { showCover(image); });
    if (now)
        showCover(*now);
}

void RotateRecordSimple::showCover(const QImage &image)
{
    if (image.isNull()) {
        // A failed cover leaves the disc blank; a smaller copy already
        // shown stays.
        if (m_cover.isNull())
            m_coverFailed = true;
    } else if (m_cover.isNull() || image.width() >= m_cover.width()) {
        // An equal or larger image replaces the one shown; a smaller late reply is ignored, so the
        // sharpest copy stays.
        m_cover = image;
    }
    // The cached face is dropped so the next paint draws the new cover.
    m_face = QPixmap();
    update();
}

bool RotateRecordSimple::tappable() const
{
    // With no tap area the record opens the player, so it is tappable; with one, only if that area
    // holds an action.
    return !m_tapArea || bool(*m_tapArea);
}

void RotateRecordSimple::tap()
{
    if (m_tapArea) {
        if (*m_tapArea)
            (*m_tapArea)();
        return;
    }
    openPlayer();
}

// playerOpened is emitted only when ScreenDoor::openPlayer returns a page.
void RotateRecordSimple::openPlayer()
{
    // From the record nothing new is queued: the player shows the queue as
    // it is and starts nothing of its own.
    if (QWidget *page = ScreenDoor::openPlayer(this, false))
        Q_EMIT playerOpened(page);
}

QRectF RotateRecordSimple::discRect() const
{
    // The largest centred square: a 60x40 widget gives a 40-wide disc at (10, 0).
    const qreal d = qMin(width(), height());
    return QRectF((width() - d) / 2.0, (height() - d) / 2.0, d, d);
}

const QPixmap &RotateRecordSimple::face()
{
    const qreal dpr = devicePixelRatioF();
    const qreal d = discRect().width();
    const QSize pixels(qCeil(d * dpr), qCeil(d * dpr));
    // Reused while the pixel size holds; a new size or pixel ratio rebuilds it.
    if (!m_face.isNull() && m_face.size() == pixels)
        return m_face;

    m_face = QPixmap(pixels);
    m_face.setDevicePixelRatio(dpr);
    m_face.fill(Qt::transparent);
    // A zero-sized disc gives an empty transparent pixmap and no drawing.
    if (pixels.isEmpty())
        return m_face;
    QPainter p(&m_face);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF disc(0, 0, d, d);
    const QPointF centre = disc.center();

    // The disc: near-black vinyl with a faint sheen and a few grooves.
    QRadialGradient vinyl(centre, d / 2);
    vinyl.setColorAt(0.0, QColor(0x2a, 0x2a, 0x2c));
    vinyl.setColorAt(0.7, QColor(0x14, 0x14, 0x15));
    vinyl.setColorAt(1.0, QColor(0x0a, 0x0a, 0x0a));
    p.setPen(Qt::NoPen);
    p.setBrush(vinyl);
    p.drawEllipse(disc);
    p.setBrush(Qt::NoBrush);
    // Line widths grow with the disc but never fall below half a pixel.
    p.setPen(QPen(QColor(255, 255, 255, 22), qMax(0.5, d / 200)));
    for (const qreal r : { 0.97, 0.94, 0.91, 0.88 })
        p.drawEllipse(centre, d / 2 * r, d / 2 * r);

    // The cover, cut round, in the middle. Smooth edges: the circle first,
    // then the image only where the circle is (a clip path is jagged).
    const qreal c = d * coverFraction;
    const QRectF label(centre.x() - c / 2, centre.y() - c / 2, c, c);
    if (!m_cover.isNull()) {
        // Sized in device pixels, so the cover stays sharp on high-density screens.
        QImage shaped(QSize(qCeil(c * dpr), qCeil(c * dpr)), QImage::Format_ARGB32_Premultiplied);
        shaped.setDevicePixelRatio(dpr);
        shaped.fill(Qt::transparent);
        QPainter s(&shaped);
        s.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, c, c));
        s.fillPath(circle, Qt::black);
        s.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // coverSource crops the image to its centred square, so it fills the circle unstretched.
        s.drawImage(QRectF(0, 0, c, c), m_cover, coverSource(m_cover.size(), QSizeF(c, c)));
        s.end();
        p.drawImage(label.topLeft(), shaped);
    } else if (!m_coverFailed && !m_coverUrl.isEmpty()) {
        // Still on its way: a neutral place holder.
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::Midlight));
        p.drawEllipse(label);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 90), qMax(0.5, d / 120)));
    // The dark rim is drawn in every case: over the cover, the place holder, or the bare vinyl
    // after a failure.
    p.drawEllipse(label);
    return m_face;
}

void RotateRecordSimple::paintRecord(QPainter &painter)
{
    const QRectF disc = discRect();
    // A widget of zero size draws nothing.
    if (disc.isEmpty())
        return;
    const QPixmap &pixmap = face();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Turning about the disc centre: move the origin there, rotate, then draw the face centred on
    // the origin.
    painter.translate(disc.center());
    painter.rotate(qRadiansToDegrees(angle()));
    painter.drawPixmap(QPointF(-disc.width() / 2, -disc.height() / 2), pixmap);
}

QPixmap RotateRecordSimple::snapshot()
{
    const qreal dpr = devicePixelRatioF();
    // The record at its current angle, drawn off screen at the widget's pixel ratio; unlike
    // paintEvent, it ignores concealment.
    QPixmap out(size() * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    paintRecord(painter);
    return out;
}

void RotateRecordSimple::paintEvent(QPaintEvent *)
{
    // Concealed, nothing is painted, while the animation keeps running and the angle keeps moving.
    if (m_concealed)
        return;
    QPainter painter(this);
    paintRecord(painter);
    if (hasFocus()) {
        // Reset so the focus ring is neither rotated nor offset.
        painter.resetTransform();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(discRect().adjusted(1, 1, -1, -1));
    }
}

void RotateRecordSimple::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The face depends on the disc size, so it is dropped; a larger disc may also need a larger
    // cover image.
    m_face = QPixmap();
    ensureCover();
}

void RotateRecordSimple::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Size and pixel ratio are known once shown.
    ensureCover();
}

void RotateRecordSimple::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The place holder takes its colour from the palette, so the face is redrawn after a palette
    // change.
    if (event->type() == QEvent::PaletteChange)
        m_face = QPixmap();
}

void RotateRecordSimple::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms a tap; any other press disarms it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void RotateRecordSimple::mouseReleaseEvent(QMouseEvent *event)
{
    // Disarmed whatever the outcome, so a later stray release cannot tap.
    const bool wasPressed = std::exchange(m_pressed, false);
    event->accept();
    if (!wasPressed || event->button() != Qt::LeftButton)
        return;
    // A tap is a press and release on the disc itself.
    const QPointF offset = event->position() - discRect().center();
    // Measured from the centre: on a 40-wide disc, a release 25 px away lies in the square's
    // corner, outside the disc, and does nothing.
    if (std::hypot(offset.x(), offset.y()) <= discRect().width() / 2)
        tap();
}

void RotateRecordSimple::keyPressEvent(QKeyEvent *event)
{
    // Space, Return and Enter tap only when there is something to run.
    if (tappable()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return
            || event->key() == Qt::Key_Enter)) {
        event->accept();
        tap();
        return;
    }
    // Other keys, and every key on a record that is not tappable, go to the base class.
    QWidget::keyPressEvent(event);
}
