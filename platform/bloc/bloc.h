#pragma once

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

// Event-to-state processor. Each event starts its handler at once (handlers
// of different events may overlap); every announced state reaches every
// listener synchronously, in order, even when it equals the current one;
// a closed processor announces nothing.
//
// Processors are created with std::make_shared: a running handler keeps its
// processor alive until it has finished, so a screen that drops its
// processor while a request is in flight never leaves a dangling handler.
template<typename State>
class Bloc : public std::enable_shared_from_this<Bloc<State>>
{
public:
    using Listener = std::function<void(const State &)>;

    explicit Bloc(State initial)
        : m_state(std::move(initial))
    {
    }
    virtual ~Bloc() = default;
    Bloc(const Bloc &) = delete;
    Bloc &operator=(const Bloc &) = delete;

    const State &state() const { return m_state; }
    bool isClosed() const { return m_closed; }

    // The listener is dropped once context is destroyed. Returns an id for
    // unlisten().
    int listen(QObject *context, Listener listener)
    {
        const int id = ++m_lastListenerId;
        m_listeners.push_back({id, QPointer<QObject>(context), context != nullptr, std::move(listener)});
        return id;
    }
    void unlisten(int id)
    {
        std::erase_if(m_listeners, [id](const Entry &e) { return e.id == id; });
    }

    void close()
    {
        m_closed = true;
        m_listeners.clear();
    }

protected:
    void emitState(State state)
    {
        if (m_closed)
            return;
        m_state = std::move(state);
        // Copy: a listener may add or remove listeners.
        const auto listeners = m_listeners;
        for (const auto &entry : listeners) {
            if (m_closed)
                return;
            if (entry.hasContext && entry.context.isNull())
                continue;
            entry.listener(m_state);
        }
    }

    // Keeps the processor alive until the handler has finished. Errors that
    // a handler lets through are logged, never rethrown into the event loop.
    void launch(QCoro::Task<> handler)
    {
        auto keepAlive = this->shared_from_this();
        [](std::shared_ptr<Bloc> self, QCoro::Task<> task) -> QCoro::Task<> {
            try {
                co_await std::move(task);
            } catch (const std::exception &e) {
                qDebug() << "unhandled error in handler:" << e.what();
            } catch (...) {
                qDebug() << "unhandled error in handler";
            }
            (void)self;
        }(std::move(keepAlive), std::move(handler));
    }

private:
    struct Entry
    {
        int id;
        QPointer<QObject> context;
        bool hasContext;
        Listener listener;
    };
    State m_state;
    bool m_closed = false;
    int m_lastListenerId = 0;
    std::vector<Entry> m_listeners;
};
