#include "capped_request.h"

#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

namespace net {

QByteArray RequestResult::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

CappedRequest::CappedRequest(QNetworkAccessManager *manager, QNetworkRequest request, RequestOptions options)
    : m_manager(manager)
    , m_request(std::move(request))
    , m_options(std::move(options))
{
    m_request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
}

CappedRequest::~CappedRequest() = default;

void CappedRequest::abort()
{
    stop(&m_aborted);
}

void CappedRequest::stop(bool *reason)
{
    // The first reason is the one reported.
    if (m_aborted || m_tooLarge || m_timedOut)
        return;
    *reason = true;
    // Queued: abort() finishes the reply at once, and the waiting frame
    // must not resume from inside one of the reply's own signals we are in.
    if (m_reply)
        QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

QNetworkReply *CappedRequest::start()
{
    const QByteArray &method = m_options.method;
    if (method == "GET")
        return m_manager->get(m_request);
    if (method == "HEAD")
        return m_manager->head(m_request);
    if (method == "POST")
        return m_manager->post(m_request, m_options.body);
    if (method == "PUT")
        return m_manager->put(m_request, m_options.body);
    if (method == "DELETE" && m_options.body.isEmpty())
        return m_manager->deleteResource(m_request);
    return m_manager->sendCustomRequest(m_request, method, m_options.body);
}

QCoro::Task<RequestResult> CappedRequest::send()
{
    RequestResult result;
    if (m_aborted) {
        result.failure = RequestResult::Failure::Aborted;
        co_return result;
    }
    if (!m_manager) {
        result.failure = RequestResult::Failure::Transfer;
        result.errorString = QStringLiteral("no HTTP client");
        co_return result;
    }

    QNetworkReply *const raw = start();
    m_reply = raw;
    // Deleted later, never at once: this frame resumes from inside the
    // reply's finished signal.
    const auto cleanup = qScopeGuard([this] {
        if (m_reply)
            m_reply->deleteLater();
        m_reply = nullptr;
    });

    const qint64 cap = m_options.maxBytes;
    const auto sink = m_options.sink;
    qint64 streamed = 0;
    const auto statusOk = [raw] {
        const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    };
    const auto stopped = [this] { return m_aborted || m_tooLarge || m_timedOut; };
    // Over the cap as soon as that is known: from the announced length, or
    // from what has arrived (no length announced, or a compressed answer
    // that grows when inflated).
    const auto checkCap = [&](qint64 received) {
        if (cap < 0 || stopped())
            return;
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > cap) || received > cap)
            stop(&m_tooLarge);
    };
    const auto drain = [&] {
        if (!sink) {
            checkCap(raw->bytesAvailable());
            return;
        }
        const QByteArray piece = raw->readAll();
        // An error page never reaches the sink.
        if (piece.isEmpty() || stopped() || !statusOk())
            return;
        streamed += piece.size();
        checkCap(streamed);
        if (!stopped() && !sink(piece))
            stop(&m_aborted);
    };

    QTimer stall;
    stall.setSingleShot(true);
    const bool watchStall = m_options.stallTimeout.count() > 0;
    const auto moved = [&] {
        if (watchStall)
            stall.start(m_options.stallTimeout);
    };

    // The handlers refer to this frame: they end with it, though the reply
    // may live on a little.
    QObject context;
    QObject::connect(&stall, &QTimer::timeout, &context, [this] { stop(&m_timedOut); });
    QObject::connect(
        raw, &QNetworkReply::metaDataChanged, &context, [&] { checkCap(raw->bytesAvailable() + streamed); });
    QObject::connect(raw, &QNetworkReply::readyRead, &context, drain);
    QObject::connect(raw, &QNetworkReply::uploadProgress, &context, moved);
    QObject::connect(raw, &QNetworkReply::downloadProgress, &context, [&](qint64 received, qint64 total) {
        moved();
        if (cap >= 0 && !stopped() && (received > cap || total > cap))
            stop(&m_tooLarge);
        if (m_options.progress && !stopped() && statusOk())
            m_options.progress(received, total);
    });
    moved();

    // Awaited on the reply itself, which resumes this frame from inside its
    // finished signal: a resume queued for later would be lost when the
    // manager deletes the reply first (an owner that aborts its replies on
    // the way out relies on hearing back at once).
    co_await raw;
    stall.stop();

    if (!m_reply) {
        // Its manager went with it before it finished.
        result.failure = RequestResult::Failure::Transfer;
        result.errorString = QStringLiteral("request abandoned");
        co_return result;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    result.networkError = raw->error();
    result.errorString = raw->errorString();
    result.headers = raw->rawHeaderPairs();
    if (sink) {
        drain();
    } else {
        result.body = raw->readAll();
        if (cap >= 0 && result.body.size() > cap)
            m_tooLarge = true;
    }
    result.tooLarge = m_tooLarge;
    if (m_tooLarge)
        result.body.clear();

    using Failure = RequestResult::Failure;
    if (m_aborted)
        result.failure = Failure::Aborted;
    else if (result.status != 0 && !result.statusOk())
        result.failure = Failure::HttpStatus;
    else if (m_tooLarge)
        result.failure = Failure::TooLarge;
    else if (m_timedOut)
        result.failure = Failure::TimedOut;
    else if (result.networkError != QNetworkReply::NoError || result.status == 0)
        result.failure = Failure::Transfer;
    co_return result;
}

QCoro::Task<RequestResult> fetch(
    QNetworkAccessManager *manager, QNetworkRequest request, RequestOptions options)
{
    CappedRequest capped(manager, std::move(request), std::move(options));
    QCoro::Task<RequestResult> sending = capped.send();
    co_return co_await std::move(sending);
}

} // namespace net
