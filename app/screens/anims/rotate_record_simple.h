#pragma once

#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "widgets/image_requests.h"

class QVariantAnimation;
class SongModel;

// The record artwork: the queue's cover, cut round, on a record disc that
// turns while audio plays and holds its angle while paused. It reads the
// play queue from the enclosing scopes and follows every change of it.
//
// The turning is one animated value running from 0 to 360 over 600 s and
// looping, drawn as an angle in radians: 0.6 radians a second. A new record
// starts at 0.
class RotateRecordSimple : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds loopDuration { 600'000 };
    static constexpr double loopEndValue = 360.0;
    // Share of the diameter the cover takes; the rest is the disc's rim.
    static constexpr qreal coverFraction = 0.84;

    using TapArea = std::function<void()>;

    // A tap opens the player screen (without starting anything).
    explicit RotateRecordSimple(QWidget *parent = nullptr);
    // The frame's tap area replaces the record's own tap; an empty one
    // makes a tap do nothing.
    explicit RotateRecordSimple(TapArea tapArea, QWidget *parent = nullptr);
    ~RotateRecordSimple() override;

    // The animated value, taken as radians.
    double angle() const;
    bool isTurning() const;
    bool hasTapArea() const { return m_tapArea.has_value(); }
    QUrl coverUrl() const { return m_coverUrl; }
    // The decoded cover, or null while loading, on failure or without one.
    QImage cover() const { return m_cover; }

    // Puts the animation where it would be after running this long from 0
    // (past the loop's end it wraps), keeping whether it turns.
    void setElapsedForTesting(std::chrono::milliseconds elapsed);

    // While a flight carries its picture elsewhere the record draws nothing.
    void setConcealed(bool concealed);
    bool isConcealed() const { return m_concealed; }
    // The record as drawn now, at its current size and angle.
    QPixmap snapshot();

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

Q_SIGNALS:
    // The record's own tap has pushed the player screen.
    void playerOpened(QWidget *page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void rebuild();
    void setCover(const QString &address);
    // Asks the image cache once the record knows how many pixels it needs.
    void ensureCover();
    void showCover(const QImage &image);
    void tap();
    void openPlayer();
    bool tappable() const;
    QRectF discRect() const;
    // The disc with its cover, upright; redrawn when size, cover or palette change.
    const QPixmap &face();
    void paintRecord(QPainter &painter);

    std::shared_ptr<SongModel> m_songModel;
    std::optional<TapArea> m_tapArea;
    QVariantAnimation *m_animation = nullptr;

    QString m_coverAddress;
    QUrl m_coverUrl;
    QImage m_cover;
    bool m_coverFailed = false;
    // The largest size asked of the cache for the current address.
    QSize m_requested;
    // Restarted with every new address: answers for an older one are dropped.
    ImageRequests m_requests;

    QPixmap m_face;
    bool m_concealed = false;
    bool m_pressed = false;
};
