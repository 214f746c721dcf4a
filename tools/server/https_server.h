#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class HttpConnection;
class HttpsListener;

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
    using Logger = std::function<void(const HttpRequest &, int, qint64, qint64)>;

    HttpResponder(HttpConnection *connection, HttpRequest request, Logger log);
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

    // An answer with no length that goes on until one side ends it (a live
    // stream): the status line and headers at once, then whatever write()
    // is given; the connection closes when the stream ends, or when this
    // handle goes. A HEAD request gets the head and the close. False when
    // there is no stream to write to.
    bool startStream(int status, const QByteArray &contentType, const HttpHeaders &headers = {});
    // False once the stream is over (the client went, or it was ended).
    bool write(const QByteArray &bytes);
    // Bytes written that the client has not taken yet.
    qint64 unsentBytes() const;
    // dropUnsent: close at once, without waiting for the client to take
    // what it has not yet (a listener that stopped reading).
    void endStream(bool dropUnsent = false);
    bool streaming() const;

    bool answered() const { return m_answered; }
    bool connected() const;
    const HttpRequest &request() const { return m_request; }

private:
    QPointer<QObject> m_connection; // guards m_raw
    HttpConnection *m_raw;
    HttpRequest m_request;
    Logger m_log;
    QElapsedTimer m_timer;
    bool m_answered = false;
    bool m_streamed = false;
    int m_streamStatus = 0;
    qint64 m_streamedBytes = 0;
};

using HttpResponderPtr = std::shared_ptr<HttpResponder>;

// An HTTPS server on loopback that answers for any host name: handlers tell
// hosts apart by the request's Host header. It listens on 127.0.0.1 and ::1
// with one port, since names under .localhost resolve to both and whichever
// the client tries first must be answered.
//
// It speaks HTTP/1.1 itself, on sockets it takes as soon as they are
// accepted, so that whatever a client sends is bounded before anything is
// buffered: the TLS handshake, the header block, the body and the time a
// connection may sit without a complete request all have limits, and so has
// the number of open connections. A request over a limit is answered with
// its status and the connection closed; the others are served on.
class HttpsServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const HttpRequest &, const HttpResponderPtr &)>;
    using Logger = std::function<void(const HttpRequest &, int status, qint64 bytes, qint64 ms)>;

    struct Limits
    {
        // Bodies of methods other than GET and HEAD (those take none).
        qint64 maxBodyBytes = 1024 * 1024;
        // Request line and header fields together; trailers of a chunked
        // body count against it too.
        qsizetype maxHeaderBytes = 64 * 1024;
        int maxHeaderFields = 100;
        // Time a connection may go without a complete request (or, while an
        // answer is going out, without the client taking any of it).
        std::chrono::milliseconds idleTimeout { 30000 };
        std::chrono::milliseconds handshakeTimeout { 5000 };
        // Open connections, handshakes included. A new one beyond it takes
        // the place of the one that has waited longest on its client; when
        // every one is busy with a handler, it is closed as soon as accepted.
        int maxConnections = 256;
    };

    HttpsServer(const QSslCertificate &certificate, const QSslKey &key, QObject *parent = nullptr);
    ~HttpsServer() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Called once per answered request, also for those the server refused
    // itself (with what could be read of them).
    void setLogger(Logger logger) { m_logger = std::move(logger); }
    // Applies to connections accepted afterwards.
    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }

    // port 0 picks a free port that both addresses can take. Returns the
    // port, or 0 when it could not listen; errorString() says why.
    quint16 listen(quint16 port);
    quint16 port() const { return m_port; }
    QString errorString() const { return m_error; }

    // Connections accepted and not yet closed, handshakes included.
    int openConnections() const { return int(m_connections.size()); }

private:
    friend class HttpConnection;
    void accept(qintptr descriptor);
    void release(HttpConnection *connection);
    void dispatch(const HttpRequest &request, const HttpResponderPtr &responder);
    void closeListeners();

    QSslConfiguration m_tls;
    bool m_haveCredentials = false;
    Limits m_limits;
    std::unique_ptr<HttpsListener> m_listener4;
    std::unique_ptr<HttpsListener> m_listener6;
    QSet<HttpConnection *> m_connections;
    quint64 m_waitTicks = 0;
    Handler m_handler;
    Logger m_logger;
    quint16 m_port = 0;
    QString m_error;
};
