#pragma once

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

// Event-to-state processor. Each event starts its handler at once (handlers
// of different events may overlap); every announced state reaches every
// listener synchronously, in order, even when it equals the current one;
// a closed processor announces nothing.
//
// Processors are created with std::make_shared: a running handler keeps its
// processor alive from its first line to its end, so neither a screen that
// drops its processor while a request is in flight nor a listener that
// drops the last owner while a state is announced leaves a handler running
// on a destroyed processor.
template<typename State>
class Bloc : public std::enable_shared_from_this<Bloc<State>>
{
public:
    using StateType = State;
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
        // A listener may drop the last owner: stay alive to the end of the loop.
        const auto keepAlive = this->weak_from_this().lock();
        std::erase_if(m_listeners, [](const Entry &e) { return e.hasContext && e.context.isNull(); });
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

    // Starts a handler: makeHandler() is called only once the processor is
    // held, and returns the handler's task, so the hold covers the handler
    // from its first line, also one that finishes without ever waiting.
    //     launch([this, event] { return onFetch(event); });
    // Errors that a handler lets through are logged, never rethrown into
    // the event loop.
    template<typename MakeHandler>
        requires std::is_invocable_r_v<QCoro::Task<>, MakeHandler &>
    void launch(MakeHandler makeHandler)
    {
        run(this->shared_from_this(), std::move(makeHandler));
    }

    // The same for a member handler and the arguments it is started with:
    //     launch(&AlbumBloc::onFetch, std::get<FetchAlbum>(std::move(event)));
    template<typename Self, typename... Params, typename... Args>
        requires std::is_base_of_v<Bloc, Self>
    void launch(QCoro::Task<> (Self::*handler)(Params...), Args &&...args)
    {
        Self *self = static_cast<Self *>(this);
        launch([self, handler, stored = std::make_tuple(std::forward<Args>(args)...)]() mutable {
            return std::apply([&](auto &...a) { return (self->*handler)(std::move(a)...); }, stored);
        });
    }

private:
    // Holds keepAlive, makes the handler and waits for it in separate
    // statements (g++ 12 destroys temporaries of an awaited call twice).
    template<typename MakeHandler>
    static QCoro::Task<> run(std::shared_ptr<Bloc> keepAlive, MakeHandler makeHandler)
    {
        try {
            QCoro::Task<> handler = makeHandler();
            co_await handler;
        } catch (const std::exception &e) {
            qDebug() << "unhandled error in handler:" << e.what();
        } catch (...) {
            qDebug() << "unhandled error in handler";
        }
        (void)keepAlive;
    }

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
