#pragma once

#include <QAbstractButton>

#include "platform_export.h"

// A card on the page's surface that is tapped as a whole, a button to the
// screen reader (named by its accessible name): a left click released on
// it, or Space, Return or Enter while it has the focus. In the app's window
// Space stays the play and pause key, as on desktop players: the app's
// shortcuts take it before the card sees it. Hovering lightens the card, a
// press lightens it more, the focus draws a ring. Buttons inside the card
// take their own clicks and never tap it; arrows and paging go on to the
// list around it.
class LUMORA_PLATFORM_EXPORT TappableCard : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 8.0;

    explicit TappableCard(QWidget *parent = nullptr);
    ~TappableCard() override;

    bool isPressed() const { return isDown(); }

Q_SIGNALS:
    // With every click.
    void tapped();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    // A card rebound to other data forgets a press in progress: its
    // release, wherever it happens, taps nothing.
    void resetPress();

private:
    // Until the next press, the pointer is never on the card.
    bool m_pressForgotten = false;
};
