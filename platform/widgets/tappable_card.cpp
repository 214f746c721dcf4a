#include "tappable_card.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "widgets/theme.h"

TappableCard::TappableCard(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the card; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    // A card is laid out as a plain widget, not as a push button of one
    // line's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The texts inside keep the colours of the surface they sit on, not a
    // button's.
    setBackgroundRole(QPalette::NoRole);
    setForegroundRole(QPalette::NoRole);
    connect(this, &QAbstractButton::clicked, this, &TappableCard::tapped);
}

TappableCard::~TappableCard() = default;

void TappableCard::resetPress()
{
    // Not being down is not enough: moving the pointer on the card while the
    // button is still held would press it again.
    m_pressForgotten = true;
    setDown(false);
}

void TappableCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_pressForgotten = false;
    QAbstractButton::mousePressEvent(event);
}

bool TappableCard::hitButton(const QPoint &pos) const
{
    return !m_pressForgotten && QAbstractButton::hitButton(pos);
}

bool TappableCard::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

void TappableCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = Theme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(hasFocus() ? QPen(scheme.secondary, 1.5) : Qt::NoPen);
    QColor fill = scheme.surface;
    if (isDown())
        fill = fill.lighter(135);
    else if (underMouse())
        fill = fill.lighter(115);
    painter.setBrush(fill);
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

void TappableCard::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
        // A button would move the focus to its neighbour; the list around
        // the card decides instead.
        event->ignore();
        return;
    default:
        // Space presses, as on any button; paging goes on to the list.
        QAbstractButton::keyPressEvent(event);
    }
}
