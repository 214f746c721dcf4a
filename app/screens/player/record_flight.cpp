/*
 * Animates a picture of the record across a window with a child label whose geometry is animated,
 * and keeps one shared note of the last large record's departure. leave fills that note and stay
 * clears it. takeReturn reads it once, only for the same tag and window within half a second, then
 * clears it.
 */
#include "record_flight.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

namespace {

// Only a small record shown within this time of the large one leaving
// takes the flight back; later it would fly from a place long gone.
constexpr qint64 kReturnWindowMs = 500;

struct Departure
{
    QString tag;
    QPointer<QWidget> window;
    QRect place;
    QPixmap picture;
    QElapsedTimer since;
};

// A function-local static, so every caller shares a single departure and only the latest leave
// counts.
Departure &lastDeparture()
{
    static Departure departure;
    return departure;
}

} // namespace

namespace RecordFlight {

void fly(
    QWidget *window, const QPixmap &picture, const QRect &from, const QRect &to, std::function<void()> landed)
{
    // Landing at once keeps the caller's landed step running even when there is nothing to
    // animate.
    if (!window || picture.isNull() || from.isEmpty() || to.isEmpty()) {
        if (landed)
            landed();
        return;
    }
    auto *overlay = new QLabel(window);
    overlay->setObjectName(QStringLiteral("recordFlight"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    overlay->setScaledContents(true);
    overlay->setPixmap(picture);
    overlay->setGeometry(from);
    overlay->show();
    overlay->raise();

    // Parented to the overlay, the animation goes with it when the overlay is deleted after
    // landing.
    auto *move = new QPropertyAnimation(overlay, "geometry", overlay);
    move->setDuration(durationMs);
    move->setStartValue(from);
    move->setEndValue(to);
    move->setEasingCurve(QEasingCurve::InOutCubic);
    QObject::connect(move, &QPropertyAnimation::finished, overlay, [overlay, landed = std::move(landed)] {
        overlay->hide();
        overlay->deleteLater();
        if (landed)
            landed();
    });
    move->start();
}

void leave(const QString &tag, QWidget *window, const QRect &place, const QPixmap &picture)
{
    Departure &d = lastDeparture();
    d.tag = tag;
    d.window = window;
    d.place = place;
    d.picture = picture;
    d.since.start();
}

void stay()
{
    lastDeparture() = Departure {};
}

bool takeReturn(const QString &tag, QWidget *window, QRect *place, QPixmap *picture)
{
    Departure &d = lastDeparture();
    // A departure never left, or reset by stay, has an invalid timer and never fits; a closed
    // window clears the QPointer.
    const bool fits = d.since.isValid() && d.since.elapsed() <= kReturnWindowMs && d.window
        && d.window == window && d.tag == tag;
    if (fits) {
        *place = d.place;
        *picture = d.picture;
    }
    // Cleared whether or not it fits, so a departure is taken at most once.
    stay();
    return fits;
}

QRect placeInWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace RecordFlight
