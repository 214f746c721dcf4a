#include "http_access.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

#include "net/capped_request.h"

namespace {

// Deleted on a later turn of the event loop: this frame can resume from
// inside the reply's own signals, where deleting it would pull the floor
// from under Qt.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

QCoro::Task<HttpBody> send(QUrl url, const QByteArray *postBody, qint64 maxBodyBytes)
{
    // A fresh client per request: nothing is shared between one-shot calls.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    QNetworkRequest request(url);
    net::RequestOptions options;
    options.maxBytes = maxBodyBytes;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        options.method = QByteArrayLiteral("POST");
        options.body = *postBody;
    }
    QCoro::Task<net::RequestResult> sending = net::fetch(manager.get(), request, options);
    const net::RequestResult reply = co_await std::move(sending);

    const int status = reply.status;
    const QString method = postBody ? QStringLiteral("POST") : QStringLiteral("GET");
    using Failure = net::RequestResult::Failure;
    switch (reply.failure) {
    case Failure::None:
        break;
    case Failure::HttpStatus:
        throw HttpError(
            QStringLiteral("%1 %2: status %3").arg(method, url.toString()).arg(status).toStdString(), status);
    case Failure::TooLarge:
        throw HttpError(QStringLiteral("%1 %2: answer larger than the %3 limit")
                            .arg(method, url.toString(), HttpAccess::describeCap(maxBodyBytes))
                            .toStdString(),
            status);
    case Failure::Aborted:
    case Failure::TimedOut:
    case Failure::Transfer:
        // No answer at all, or an answer cut off on the way.
        throw HttpError(
            QStringLiteral("%1 %2: %3").arg(method, url.toString(), reply.errorString).toStdString(), status);
    }
    HttpBody body;
    body.data = reply.body;
    if (body.data.isEmpty())
        body.kind = HttpBody::Kind::None;
    else if (HttpAccess::isJsonContentType(reply.header("Content-Type")))
        body.kind = HttpBody::Kind::Json;
    else
        body.kind = HttpBody::Kind::Text;
    co_return body;
}

} // namespace

namespace HttpAccess {

QCoro::Task<HttpBody> getOnline(QUrl url, qint64 maxBodyBytes)
{
    return send(std::move(url), nullptr, maxBodyBytes);
}

QCoro::Task<HttpBody> postJsonOnline(QUrl url, QByteArray body, qint64 maxBodyBytes)
{
    // The body lives in this frame for the whole request.
    QCoro::Task<HttpBody> request = send(std::move(url), &body, maxBodyBytes);
    co_return co_await std::move(request);
}

QString describeCap(qint64 bytes)
{
    constexpr qint64 mb = qint64(1) << 20;
    if (bytes >= mb && bytes % mb == 0)
        return QStringLiteral("%1 MB").arg(bytes / mb);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

} // namespace HttpAccess
