#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;
class QHttpServerResponder;
class HttpsServerCore;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as the handlers see it.
struct HttpRequest
{
    QString host; // from the Host header, port dropped, lower case
    QByteArray method;
    QString path; // still percent-encoded, exactly as sent
    QString query; // raw, still percent-encoded
    QByteArray body;
    HttpHeaders headers;
    QByteArray header(const QByteArray &name) const;
};

// The answer side of one request. A handler may answer at once or keep the
// handle and answer later (a delay, a slow job); a connection that went away
// in the meantime makes every call a no-op.
class HttpResponder
{
public:
    HttpResponder(std::unique_ptr<QHttpServerResponder> responder, QTcpSocket *socket, HttpRequest request,
        std::function<void(const HttpRequest &, int, qint64, qint64)> log);
    ~HttpResponder();
    HttpResponder(const HttpResponder &) = delete;
    HttpResponder &operator=(const HttpResponder &) = delete;

    // Status line, the given headers, Content-Type and Content-Length, body.
    // A HEAD request gets everything but the body.
    void send(int status, const QByteArray &contentType, const QByteArray &body, const HttpHeaders &headers = {});
    void sendText(int status, const QByteArray &text) { send(status, "text/plain; charset=utf-8", text + '\n'); }
    // Promises a body, sends the first bytes of it, then cuts the line: the
    // client sees a broken transfer.
    void sendBroken(const QByteArray &contentType, const QByteArray &start, qint64 promised);

    bool answered() const { return m_answered; }
    bool connected() const;
    const HttpRequest &request() const { return m_request; }

private:
    std::unique_ptr<QHttpServerResponder> m_responder;
    QPointer<QTcpSocket> m_socket;
    HttpRequest m_request;
    std::function<void(const HttpRequest &, int, qint64, qint64)> m_log;
    QElapsedTimer m_timer;
    bool m_answered = false;
};

using HttpResponderPtr = std::shared_ptr<HttpResponder>;

// An HTTPS server on loopback that answers for any host name: handlers tell
// hosts apart by the request's Host header. It listens on 127.0.0.1 and ::1
// with one port, since names under .localhost resolve to both and whichever
// the client tries first must be answered.
class HttpsServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, const HttpResponderPtr &)>;
    using Logger = std::function<void(const HttpRequest &, int status, qint64 bytes, qint64 ms)>;

    HttpsServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);
    ~HttpsServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Called once per answered request.
    void setLogger(Logger logger) { m_logger = std::move(logger); }

    // port 0 picks a free port that both addresses can take. Returns the
    // port, or 0 when it could not listen; errorString() says why.
    quint16 listen(quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

private:
    friend class HttpsServerCore;
    void dispatch(HttpRequest request, const HttpResponderPtr &responder);
    std::unique_ptr<HttpsServerCore> makeCore();

    QSslCertificate m_certificate;
    QSslKey m_key;
    std::unique_ptr<HttpsServerCore> m_core;
    Handler m_handler;
    Logger m_logger;
    quint16 m_port = 0;
    QString m_error;
};
