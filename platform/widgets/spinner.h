#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QWidget>

#include "platform_export.h"

// Busy indicator: a ring whose arc grows, shrinks and turns, drawn in the
// palette's highlight colour over a faint track, centred in whatever room
// the widget gets (it expands, so it centres itself in a page or a band).
// It animates only while visible.
class LUMORA_PLATFORM_EXPORT Spinner : public QWidget
{
    Q_OBJECT
public:
    explicit Spinner(QWidget *parent = nullptr);
    ~Spinner() override;

    // Outer size of the ring; 36 px unless set.
    void setDiameter(int px);
    int diameter() const { return m_diameter; }

    bool isSpinning() const { return m_frames.isActive(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    QBasicTimer m_frames;
    QElapsedTimer m_clock;
    int m_diameter = 36;
};
