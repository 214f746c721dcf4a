/*
 * Lets a page publish how much blank room its floating record needs, and lets lists follow it.
 * provideOver makes the room and provides it in a new Scope parented to the host. follow attaches
 * a RoomFollower child to the list, which looks up the nearest room at each show and feeds its
 * height to apply then and on every heightChanged.
 */
#include "floating_record_room.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <utility>

#include "scope/scope.h"

namespace {

// Lives as a child of its list. The lookup waits for a show: lists are often
// made without a parent and placed (or moved to another page) later.
class RoomFollower : public QObject
{
public:
    RoomFollower(QWidget *list, std::function<void(int)> apply)
        : QObject(list)
        , m_list(list)
        , m_apply(std::move(apply))
    {
        list->installEventFilter(this);
        if (list->isVisible())
            refresh();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_list && event->type() == QEvent::Show)
            refresh();
        return QObject::eventFilter(watched, event);
    }

private:
    void refresh()
    {
        // Looked up again at each show, so a list moved under another page follows that page's
        // room, or none.
        FloatingRecordRoom *room = Scope::tryLookupFrom<FloatingRecordRoom>(m_list).get();
        if (room != m_room) {
            // The old room's connection is dropped before the new one is made, so apply never
            // hears two rooms.
            disconnect(m_connection);
            m_room = room;
            if (room)
                m_connection = connect(
                    room, &FloatingRecordRoom::heightChanged, this, [this](int px) { m_apply(px); });
        }
        // Runs even when the room is the same; a list with no room found gets 0.
        m_apply(room ? room->height() : 0);
    }

    QWidget *m_list;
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
    // Negative heights clamp to 0, and an unchanged height emits nothing.
    px = qMax(0, px);
    if (px == m_height)
        return;
    m_height = px;
    Q_EMIT heightChanged(px);
}

std::shared_ptr<FloatingRecordRoom> FloatingRecordRoom::provideOver(QWidget *host)
{
    auto room = std::make_shared<FloatingRecordRoom>();
    auto *scope = new Scope(host);
    scope->provideValue<FloatingRecordRoom>(room);
    return room;
}

void FloatingRecordRoom::follow(QWidget *list, std::function<void(int px)> apply)
{
    new RoomFollower(list, std::move(apply));
}
