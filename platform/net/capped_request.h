#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

class QNetworkAccessManager;

namespace net {

struct RequestOptions
{
    // GET, HEAD, POST, PUT, DELETE or any other verb.
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray body;
    // Largest answer body read; below zero, no cap.
    qint64 maxBytes = -1;
    // A transfer that moves nothing for this long is ended; zero leaves the
    // request's and the manager's own transfer timeout.
    std::chrono::milliseconds stallTimeout { 0 };
    // Set: the body of a 2xx answer goes here piece by piece as it arrives
    // instead of being kept (an error page is dropped). Returning false
    // stops the request, which then ends as Aborted.
    std::function<bool(const QByteArray &piece)> sink;
    // Bytes of a 2xx answer received so far; total is -1 while unknown.
    std::function<void(qint64 received, qint64 total)> progress;
};

struct LUMORA_PLATFORM_CORE_EXPORT RequestResult
{
    // Why the request did not give a usable answer, the first that applies
    // in this order.
    enum class Failure {
        None,
        Aborted, // abort() or the sink stopped it
        HttpStatus, // an answer with a status outside 200-299
        TooLarge, // announced or received body over maxBytes
        TimedOut, // nothing moved for stallTimeout
        Transfer, // no answer or a broken one: errorString says why
    };

    Failure failure = Failure::None;
    // 0 when no answer came.
    int status = 0;
    QNetworkReply::NetworkError networkError = QNetworkReply::NoError;
    // Qt's text for the reply's error, whatever ended it.
    QString errorString;
    // Set even when the status decides the failure.
    bool tooLarge = false;
    // Empty when a sink took it.
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;

    bool ok() const { return failure == Failure::None; }
    bool statusOk() const { return status >= 200 && status <= 299; }
    // The value of a header of the answer; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

// One request on a given manager, read into memory or into a sink, with a
// body cap and a stall timeout. HTTP/2 is never offered: Qt 6.4's client
// never finishes a request whose connection drops in the middle of an
// answer once it was, while on HTTP/1.1 the same drop ends it with an
// error.
//
// The reply is a child of the manager for as long as it runs; aborting it
// (or the manager's replies) resumes the waiting coroutine with the
// failure. Keep the object alive until send() has finished.
class LUMORA_PLATFORM_CORE_EXPORT CappedRequest
{
public:
    CappedRequest(QNetworkAccessManager *manager, QNetworkRequest request, RequestOptions options = {});
    ~CappedRequest();
    CappedRequest(const CappedRequest &) = delete;
    CappedRequest &operator=(const CappedRequest &) = delete;

    // Once per object.
    QCoro::Task<RequestResult> send();
    // Ends the request as Aborted, soon; before send() it is not sent at all.
    void abort();

private:
    QNetworkReply *start();
    void stop(bool *reason);

    QNetworkAccessManager *m_manager;
    QNetworkRequest m_request;
    RequestOptions m_options;
    QPointer<QNetworkReply> m_reply;
    bool m_aborted = false;
    bool m_tooLarge = false;
    bool m_timedOut = false;
};

// The usual case in one call. As with every task here: call, keep the
// task in a variable, then co_await it.
LUMORA_PLATFORM_CORE_EXPORT QCoro::Task<RequestResult> fetch(
    QNetworkAccessManager *manager, QNetworkRequest request, RequestOptions options = {});

} // namespace net
