#include "http_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

namespace {

QCoro::Task<HttpBody> send(QUrl url, const QByteArray *postBody)
{
    // A fresh client per request: nothing is shared between one-shot calls.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    // Qt 6.4's client never finishes a request whose connection drops in
    // the middle of an answer once HTTP/2 was offered; on HTTP/1.1 the
    // same drop ends the request with an error, as callers need.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *raw = nullptr;
    if (postBody) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        raw = manager->post(request, *postBody);
    } else {
        raw = manager->get(request);
    }
    std::unique_ptr<QNetworkReply> reply(raw);
    co_await qCoro(reply.get()).waitForFinished();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString method = postBody ? QStringLiteral("POST") : QStringLiteral("GET");
    if (status != 0 && (status < 200 || status > 299)) {
        throw HttpError(
            QStringLiteral("%1 %2: status %3").arg(method, url.toString()).arg(status).toStdString(), status);
    }
    // No answer at all, or an answer cut off on the way.
    if (reply->error() != QNetworkReply::NoError || status == 0) {
        throw HttpError(
            QStringLiteral("%1 %2: %3").arg(method, url.toString(), reply->errorString()).toStdString(),
            status);
    }
    HttpBody body;
    body.data = reply->readAll();
    if (body.data.isEmpty())
        body.kind = HttpBody::Kind::None;
    else if (HttpAccess::isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()))
        body.kind = HttpBody::Kind::Json;
    else
        body.kind = HttpBody::Kind::Text;
    co_return body;
}

} // namespace

namespace HttpAccess {

QCoro::Task<HttpBody> getOnline(QUrl url)
{
    return send(std::move(url), nullptr);
}

QCoro::Task<HttpBody> postJsonOnline(QUrl url, QByteArray body)
{
    // The body lives in this frame for the whole request.
    co_return co_await send(std::move(url), &body);
}

bool isJsonContentType(const QByteArray &contentType)
{
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime.endsWith("+json");
}

} // namespace HttpAccess
