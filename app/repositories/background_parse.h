#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs a parse on a worker thread and hands its result back to the awaiting
// coroutine. The parse error is carried across as it was thrown: a plain
// QtConcurrent::run would turn it into a QUnhandledException.
//
// The parse function gets copies of its arguments (the asset text and, for
// episodes, a copy of the host settings) and never touches process-wide
// state.
//
// Why the shape: g++ 12 mishandles closure objects that live in a coroutine
// frame or are passed to a coroutine by value (one of their captures is
// released twice, which freed the asset text the bundle keeps). So the
// worker's closure is built here, in a plain function, from arguments taken
// by reference; the only coroutine awaits the future.

template <typename T> struct BackgroundOutcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T> QCoro::Task<T> awaitBackground(QFuture<BackgroundOutcome<T>> future)
{
    BackgroundOutcome<T> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}

template <typename Fn, typename... Args>
auto runInBackground(Fn *fn, const Args &...args) -> QCoro::Task<std::invoke_result_t<Fn *, const Args &...>>
{
    using T = std::invoke_result_t<Fn *, const Args &...>;
    QFuture<BackgroundOutcome<T>> future = QtConcurrent::run([fn, args...]() {
        BackgroundOutcome<T> o;
        try {
            o.value.emplace(std::invoke(fn, args...));
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    return awaitBackground<T>(std::move(future));
}
