#pragma once

#include <QFrame>

// A card on the page's surface that is tapped as a whole: a left click
// released on it, or Return or Enter while it has the focus (Space is the
// app's play and pause key, as on desktop players). Hovering
// lightens it, a press lightens it more, the focus draws a ring. Buttons
// inside the card take their own clicks and never tap it.
class TappableCard : public QFrame
{
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8.0;

    explicit TappableCard(QWidget *parent = nullptr);
    ~TappableCard() override;

    bool isPressed() const { return m_pressed; }

Q_SIGNALS:
    void tapped();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // A card rebound to other data forgets a press in progress.
    void resetPress();

private:
    bool m_pressed = false;
};
