/*
 * Draws a busy ring: a faint full circle with an arc whose start and length are worked out from
 * elapsed time at each paint. A 16 ms timer that runs only between show and hide does nothing but
 * ask for repaints. Because the shape comes from the clock rather than a frame count, a late or
 * dropped frame does not slow the animation.
 */
#include "spinner.h"

#include <QPainter>
#include <QTimerEvent>

#include <cmath>

namespace {
constexpr int frameMs = 16;
constexpr qreal strokeWidth = 4;
constexpr qreal periodSeconds = 1.4; // one grow-and-shrink of the arc
constexpr qreal turnDegreesPerSecond = 200;
constexpr qreal shortestArc = 20;
constexpr qreal arcGrowth = 250;

// Eases from 0 to 1 with zero slope at both ends; 0.5 maps to 0.5.
qreal smoothStep(qreal x)
{
    return x * x * (3 - 2 * x);
}
} // namespace

Spinner::Spinner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(tr("Loading"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_clock.start();
}

Spinner::~Spinner() = default;

void Spinner::setDiameter(int px)
{
    if (px == m_diameter || px <= 0)
        return;
    m_diameter = px;
    updateGeometry();
    update();
}

QSize Spinner::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

QSize Spinner::minimumSizeHint() const
{
    return sizeHint();
}

void Spinner::paintEvent(QPaintEvent *)
{
    const qreal t = m_clock.elapsed() / 1000.0;
    const int cycle = int(t / periodSeconds);
    // At t = 2.1 s, cycle is 1 and phase is 0.7 / 1.4 = 0.5.
    const qreal phase = (t - cycle * periodSeconds) / periodSeconds;
    // The head runs ahead in the first half, the tail catches up in the
    // second; every cycle starts where the last one's tail stopped.
    const qreal head = phase < 0.5 ? arcGrowth * smoothStep(phase * 2) : arcGrowth;
    const qreal tail = phase < 0.5 ? 0 : arcGrowth * smoothStep((phase - 0.5) * 2);
    const qreal start = std::fmod(t * turnDegreesPerSecond + cycle * arcGrowth + tail, 360.0);
    // The sweep grows from 20 to 270 degrees in the first half, then shrinks back to 20 as the
    // tail catches up.
    const qreal sweep = shortestArc + head - tail;

    // Taking the stroke width off keeps the half of the pen that falls outside the ring's
    // rectangle inside the widget; a widget too small for any ring draws nothing.
    const qreal side = qMin<qreal>(m_diameter, qMin(width(), height())) - strokeWidth;
    if (side <= 0)
        return;
    const QRectF ring(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = palette().color(QPalette::Highlight);
    QColor track = color;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, strokeWidth));
    painter.drawEllipse(ring);
    painter.setPen(QPen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise from three o'clock in 1/16 degree;
    // the arc turns clockwise from twelve.
    painter.drawArc(ring, int(std::lround((90 - start) * 16)), int(std::lround(-sweep * 16)));
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_frames.start(frameMs, this);
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_frames.stop();
}

void Spinner::timerEvent(QTimerEvent *event)
{
    // Only the frame timer causes a repaint; any other timer goes to the base class.
    if (event->timerId() == m_frames.timerId()) {
        update();
        return;
    }
    QWidget::timerEvent(event);
}
