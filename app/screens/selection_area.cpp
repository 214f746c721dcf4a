/*
 * Makes the labels under one widget selectable with the mouse through an application-wide event
 * filter, and turns a left click that selects nothing into a synthetic tap on the label's parent.
 * The constructor covers the labels already there; Polish events cover later ones. A press records
 * the label and point, and the matching release decides whether to forward. The tap runs on the
 * next event-loop turn.
 */
#include "selection_area.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

SelectionArea::SelectionArea(QWidget *area)
    : QObject(area)
    , m_area(area)
{
    Q_ASSERT(area);
    setObjectName(QStringLiteral("selectionArea"));
    for (QLabel *label : area->findChildren<QLabel *>())
        makeSelectable(label);
    // Labels made later are caught when they are polished, just before they
    // are first shown; their clicks are caught on the way in.
    qApp->installEventFilter(this);
}

SelectionArea::~SelectionArea()
{
    qApp->removeEventFilter(this);
}

QWidget *SelectionArea::area() const
{
    return m_area;
}

bool SelectionArea::inArea(const QWidget *w) const
{
    // Once the area is destroyed, every widget counts as outside, so the filter then does nothing.
    return m_area && w && (w == m_area || m_area->isAncestorOf(w));
}

void SelectionArea::makeSelectable(QLabel *label) const
{
    const Qt::TextInteractionFlags flags = label->textInteractionFlags();
    if (!(flags & Qt::TextSelectableByMouse))
        label->setTextInteractionFlags(flags | Qt::TextSelectableByMouse);
}

bool SelectionArea::eventFilter(QObject *watched, QEvent *event)
{
    // Only these three event types are looked at; every other event passes on untouched.
    switch (event->type()) {
    case QEvent::Polish:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        break;
    default:
        return false;
    }
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label || !inArea(label))
        return false;

    if (event->type() == QEvent::Polish) {
        makeSelectable(label);
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton || !(label->textInteractionFlags() & Qt::TextSelectableByMouse))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = label;
        m_pressGlobal = mouse->globalPosition().toPoint();
        return false;
    }
    // A release: a click that left no selection behind is a tap.
    const bool sameLabel = m_pressed == label;
    m_pressed = nullptr;
    // The pointer must stay within the drag distance: with a 10-pixel distance, a move of 6 right
    // and 5 down (Manhattan length 11) is no tap, even with nothing selected.
    if (sameLabel && !label->hasSelectedText()
        && (mouse->globalPosition().toPoint() - m_pressGlobal).manhattanLength()
            < QApplication::startDragDistance())
        forwardTap(label, mouse->position().toPoint());
    // Every path returns false, so the label still gets the release and its own selection handling
    // runs.
    return false;
}

void SelectionArea::forwardTap(QLabel *label, QPoint labelPos)
{
    QWidget *under = label->parentWidget();
    if (!under || !inArea(under))
        return;
    const QPoint pos = label->mapTo(under, labelPos);
    const QPointer<QWidget> target(under);
    // After the label's own release: the tap may take the label away.
    QTimer::singleShot(0, this, [target, pos] {
        if (!target)
            return;
        const QPointF local(pos);
        const QPointF global(target->mapToGlobal(pos));
        QMouseEvent press(
            QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        // The synthetic press may delete the target, so it is checked again before the release.
        if (!target)
            return;
        QMouseEvent release(
            QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    });
}
