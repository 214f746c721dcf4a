#include "http_access.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include <qcoro/qcoronetworkreply.h>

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
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);

    // Stop as soon as the answer is known to be over the cap: from its
    // announced length, or from what has arrived (no length announced, or
    // a compressed answer that grows when inflated).
    bool overCap = false;
    const auto enforceCap = [raw, maxBodyBytes, &overCap] {
        if (overCap)
            return;
        const QVariant announced = raw->header(QNetworkRequest::ContentLengthHeader);
        if ((announced.isValid() && announced.toLongLong() > maxBodyBytes)
            || raw->bytesAvailable() > maxBodyBytes) {
            overCap = true;
            // Queued: not from inside the reply's signal that got us here.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };
    // The checks end with this frame, which the reply may outlive a little.
    QObject capContext;
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &capContext, enforceCap);
    QObject::connect(raw, &QNetworkReply::readyRead, &capContext, enforceCap);
    co_await qCoro(raw).waitForFinished();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString method = postBody ? QStringLiteral("POST") : QStringLiteral("GET");
    if (status != 0 && (status < 200 || status > 299)) {
        throw HttpError(
            QStringLiteral("%1 %2: status %3").arg(method, url.toString()).arg(status).toStdString(), status);
    }
    const auto tooLarge = [&] {
        return HttpError(QStringLiteral("%1 %2: answer larger than the %3 limit")
                             .arg(method, url.toString(), HttpAccess::describeCap(maxBodyBytes))
                             .toStdString(),
            status);
    };
    if (overCap)
        throw tooLarge();
    // No answer at all, or an answer cut off on the way.
    if (reply->error() != QNetworkReply::NoError || status == 0) {
        throw HttpError(
            QStringLiteral("%1 %2: %3").arg(method, url.toString(), reply->errorString()).toStdString(),
            status);
    }
    HttpBody body;
    body.data = reply->readAll();
    if (body.data.size() > maxBodyBytes)
        throw tooLarge();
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
