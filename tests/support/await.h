#pragma once

#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <type_traits>

#include <qcoro/qcorotask.h>

// Runs a task to its end in a nested event loop and hands back its result,
// rethrowing its exception. (QCoro::waitFor never returns when the task
// throws.) A task that is still running after timeoutMs fails the test run.
namespace test_detail {
template <typename T> struct AwaitState
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
};

template <typename T> QCoro::Task<> runToEnd(AwaitState<T> *state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->result = true;
        } else {
            state->result = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}
} // namespace test_detail

template <typename T> T await(QCoro::Task<T> task, int timeoutMs = 30000)
{
    test_detail::AwaitState<T> state;
    test_detail::runToEnd(&state, std::move(task));
    if (!state.done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state.loop, &QEventLoop::quit);
        timer.start(timeoutMs);
        state.loop.exec();
        // The task still points at this frame: it must not outlive it.
        if (!state.done)
            qFatal("await: task did not finish within %d ms", timeoutMs);
    }
    if (state.error)
        std::rethrow_exception(state.error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state.result);
}
