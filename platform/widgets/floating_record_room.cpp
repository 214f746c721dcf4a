#include "floating_record_room.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "scope/scope.h"

namespace {

// Lives as a child of the widget it watches. The lookup waits for a show:
// lists are often made without a parent and placed (or moved to another
// page) later.
class RoomFollower : public QObject
{
public:
    // A page's own room sits in a scope of the page's: the room above it is
    // looked up from the page's parent.
    enum class From { Widget, Parent };

    RoomFollower(QWidget *widget, From from, std::function<void(int)> apply)
        : QObject(widget)
        , m_widget(widget)
        , m_from(from)
        , m_apply(std::move(apply))
    {
        widget->installEventFilter(this);
        if (widget->isVisible())
            refresh();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Show)
            refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    void refresh()
    {
        const QObject *start = m_from == From::Widget ? m_widget : m_widget->parentWidget();
        FloatingRecordRoom *room = start ? Scope::tryLookupFrom<FloatingRecordRoom>(start).get() : nullptr;
        if (room != m_room) {
            disconnect(m_connection);
            m_room = room;
            if (room)
                m_connection = connect(
                    room, &FloatingRecordRoom::heightChanged, this, [this](int px) { m_apply(px); });
        }
        m_apply(room ? room->height() : 0);
    }

    QWidget *m_widget;
    From m_from;
    std::function<void(int)> m_apply;
    QPointer<FloatingRecordRoom> m_room;
    QMetaObject::Connection m_connection;
};

} // namespace

FloatingRecordRoom::FloatingRecordRoom(QObject *parent)
    : QObject(parent)
{ }

FloatingRecordRoom::~FloatingRecordRoom() = default;

void FloatingRecordRoom::setHeight(int px)
{
    update(qMax(0, px), m_enclosing);
}

void FloatingRecordRoom::setEnclosingHeight(int px)
{
    update(m_own, qMax(0, px));
}

void FloatingRecordRoom::update(int own, int enclosing)
{
    const int before = height();
    m_own = own;
    m_enclosing = enclosing;
    if (height() != before)
        Q_EMIT heightChanged(height());
}

std::shared_ptr<FloatingRecordRoom> FloatingRecordRoom::provideOver(QWidget *host)
{
    auto room = std::make_shared<FloatingRecordRoom>();
    auto *scope = new Scope(host);
    scope->provideValue<FloatingRecordRoom>(room);
    // The scope (and with it the room) may go before the follower when host
    // is torn down.
    new RoomFollower(
        host, RoomFollower::From::Parent, [weak = QPointer<FloatingRecordRoom>(room.get())](int px) {
            if (weak)
                weak->setEnclosingHeight(px);
        });
    return room;
}

void FloatingRecordRoom::follow(QWidget *list, std::function<void(int px)> apply)
{
    new RoomFollower(list, RoomFollower::From::Widget, std::move(apply));
}
