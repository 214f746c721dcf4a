#pragma once

#include <QPixmap>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// The record's way between its two frames: a picture of the record moves
// over the window from one frame's place to the other's when the player
// screen opens (small to large) and closes (large to small). Frames fly
// only between records whose tags are equal.
namespace RecordFlight {

inline constexpr int durationMs = 300;

// Moves picture over window from `from` to `to` (window coordinates) on a
// layer above every page; landed runs when it arrives. Nothing to fly
// (no window, empty picture or places) lands at once.
void fly(QWidget *window, const QPixmap &picture, const QRect &from, const QRect &to,
    std::function<void()> landed);

// The large record leaves its place: a small record shown right after
// (its page uncovered by the close) takes the flight back.
void leave(const QString &tag, QWidget *window, const QRect &place, const QPixmap &picture);
// The large record is shown again (an upper page closed): nothing left.
void stay();
// What the last large record left, if it carries the tag, left the same
// window and left just now; taking it clears it.
bool takeReturn(const QString &tag, QWidget *window, QRect *place, QPixmap *picture);

// Where w lies in its window's coordinates.
QRect placeInWindow(const QWidget *w);

} // namespace RecordFlight
