/*
 * Draws a rounded card and turns a left-button press and release inside it, or Return or Enter,
 * into the tapped signal. m_pressed ties press, release and painting together. A press sets it; a
 * release or resetPress clears it. While it is set the card is painted with the brightest fill.
 */
#include "tappable_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/theme.h"

TappableCard::TappableCard(QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

TappableCard::~TappableCard() = default;

void TappableCard::resetPress()
{
    // A repaint happens only when the state actually changes.
    if (m_pressed) {
        m_pressed = false;
        update();
    }
}

bool TappableCard::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // Hover and focus change the fill and the ring, so they need a repaint; the event still
        // goes on to QFrame.
        update();
        break;
    default:
        break;
    }
    return QFrame::event(event);
}

void TappableCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the antialiased focus ring inside the widget's bounds.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(hasFocus() ? QPen(scheme.secondary, 1.5) : Qt::NoPen);
    QColor fill = scheme.surface;
    if (m_pressed)
        fill = fill.lighter(135);
    else if (underMouse())
        fill = fill.lighter(115);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

void TappableCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    update();
    event->accept();
}

void TappableCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A release with no press recorded here goes to QFrame, for example after resetPress cleared
    // the press during a rebind.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QFrame::mouseReleaseEvent(event);
        return;
    }
    resetPress();
    event->accept();
    // Released outside the card: the press is taken back.
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

void TappableCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        Q_EMIT tapped();
        return;
    default:
        // Arrows and paging go on to the list.
        QFrame::keyPressEvent(event);
    }
}
