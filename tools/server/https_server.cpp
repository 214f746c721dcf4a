#include "https_server.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "OTHER";
    }
}

QString hostWithoutPort(const QByteArray &value)
{
    QString host = QString::fromUtf8(value).trimmed().toLower();
    // Keep an IPv6 literal whole; drop a port after it or after a name.
    if (host.startsWith(QLatin1Char('[')))
        return host.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']');
    if (host.contains(QLatin1Char(':')))
        return host.section(QLatin1Char(':'), 0, 0);
    return host;
}

} // namespace

class HttpsServerCore : public QAbstractHttpServer
{
public:
    explicit HttpsServerCore(HttpsServer *owner)
        : m_owner(owner)
    { }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        HttpRequest r;
        r.host = hostWithoutPort(request.value("Host"));
        r.method = methodName(request.method());
        r.path = request.url().path(QUrl::FullyEncoded);
        r.query = request.url().query(QUrl::FullyEncoded);
        r.body = request.body();
        r.headers = request.headers();
        auto responder = std::make_shared<HttpResponder>(
            std::make_unique<QHttpServerResponder>(makeResponder(request, socket)), socket, r, m_owner->m_logger);
        m_owner->dispatch(std::move(r), responder);
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    HttpsServer *m_owner;
};

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpResponder::HttpResponder(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket,
    HttpRequest request, std::function<void(const HttpRequest &, int, qint64, qint64)> log)
    : m_responder(std::move(responder))
    , m_socket(socket)
    , m_request(std::move(request))
    , m_log(std::move(log))
{
    m_timer.start();
}

HttpResponder::~HttpResponder()
{
    // A handler that kept the handle and let it go without answering would
    // leave the client waiting for ever.
    if (!m_answered && connected())
        sendText(500, "no answer");
}

bool HttpResponder::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void HttpResponder::send(int status, const QByteArray &contentType, const QByteArray &body, const HttpHeaders &headers)
{
    if (m_answered)
        return;
    m_answered = true;
    const bool head = m_request.method == "HEAD";
    if (connected()) {
        m_responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(status));
        for (const auto &h : headers)
            m_responder->writeHeader(h.first, h.second);
        if (!contentType.isEmpty())
            m_responder->writeHeader("Content-Type", contentType);
        m_responder->writeHeader("Content-Length", QByteArray::number(body.size()));
        m_responder->writeBody(head ? QByteArray() : body);
        // A client that asked to close gets its close once the answer is out.
        if (m_request.header("Connection").toLower().contains("close"))
            m_socket->disconnectFromHost();
    }
    if (m_log)
        m_log(m_request, status, head ? 0 : body.size(), m_timer.elapsed());
}

void HttpResponder::sendBroken(const QByteArray &contentType, const QByteArray &start, qint64 promised)
{
    if (m_answered)
        return;
    m_answered = true;
    if (connected()) {
        // A bare close before any byte only makes Qt's client send the
        // request again; a short body is a broken transfer.
        m_responder->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        m_responder->writeHeader("Content-Type", contentType);
        m_responder->writeHeader("Content-Length", QByteArray::number(promised));
        m_responder->writeBody(start);
        QPointer<QTcpSocket> socket = m_socket;
        QTimer::singleShot(50, socket.data(), [socket]() {
            if (socket)
                socket->disconnectFromHost();
        });
    }
    if (m_log)
        m_log(m_request, 200, start.size(), m_timer.elapsed());
}

HttpsServer::HttpsServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent)
    : QObject(parent)
    , m_certificate(certificate)
    , m_key(key)
{ }

HttpsServer::~HttpsServer() = default;

std::unique_ptr<HttpsServerCore> HttpsServer::makeCore()
{
    auto core = std::make_unique<HttpsServerCore>(this);
    core->sslSetup(m_certificate, m_key);
    return core;
}

quint16 HttpsServer::listen(quint16 port)
{
    if (m_certificate.isNull() || m_key.isNull()) {
        m_error = QStringLiteral("no server certificate or key");
        return 0;
    }
    for (int attempt = 0; attempt < 20; ++attempt) {
        m_core = makeCore();
        const quint16 got = m_core->listen(QHostAddress::LocalHost, port);
        if (got == 0) {
            m_error = QStringLiteral("cannot listen on 127.0.0.1 port %1").arg(port);
            m_core.reset();
            return 0;
        }
        if (m_core->listen(QHostAddress::LocalHostIPv6, got) == got) {
            m_port = got;
            m_error.clear();
            return got;
        }
        if (port != 0) {
            m_error = QStringLiteral("cannot listen on ::1 port %1").arg(port);
            m_core.reset();
            return 0;
        }
        // ::1 had that port taken: try another free one.
    }
    m_error = QStringLiteral("no port free on both 127.0.0.1 and ::1");
    m_core.reset();
    return 0;
}

void HttpsServer::dispatch(HttpRequest request, const HttpResponderPtr &responder)
{
    if (m_handler)
        m_handler(request, responder);
    else
        responder->sendText(404, "not found");
}
