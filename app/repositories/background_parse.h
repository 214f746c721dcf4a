#pragma once

#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

// Runs a parse on a worker thread and hands its result back to the awaiting
// coroutine. The parse error is carried across as it was thrown: a plain
// QtConcurrent::run would turn it into a QUnhandledException.
//
// fn must be self-contained (it gets the asset text and, for episodes, a copy
// of the host settings), never touching process-wide state.
template <typename Fn> auto runInBackground(Fn fn) -> QCoro::Task<std::invoke_result_t<Fn>>
{
    using T = std::invoke_result_t<Fn>;
    struct Outcome
    {
        std::optional<T> value;
        std::exception_ptr error;
    };
    Outcome outcome = co_await QtConcurrent::run([fn = std::move(fn)]() mutable {
        Outcome o;
        try {
            o.value.emplace(fn());
        } catch (...) {
            o.error = std::current_exception();
        }
        return o;
    });
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
