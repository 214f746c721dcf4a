#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>

class TestHostServer;

// A real HTTPS server on loopback for the suites. One server answers for
// every test name (cdn.localhost, count.cdn.localhost, ...): answers are
// chosen by host name (from the Host header, port dropped) and path. Each
// answer can set status, body, content type, a delay, or drop the
// connection. Every request is recorded.
class TestHost : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        std::chrono::milliseconds delay { 0 };
        bool drop = false; // close the connection without answering
        // Sent before Content-Type and Content-Length (e.g. Content-Encoding).
        QList<QPair<QByteArray, QByteArray>> headers;

        static Answer json(QByteArray body, int status = 200)
        {
            Answer a;
            a.status = status;
            a.body = std::move(body);
            return a;
        }
        static Answer text(QByteArray body, QByteArray contentType = "text/plain", int status = 200)
        {
            Answer a;
            a.status = status;
            a.body = std::move(body);
            a.contentType = std::move(contentType);
            return a;
        }
        static Answer withStatus(int code)
        {
            Answer a;
            a.status = code;
            a.contentType.clear();
            return a;
        }
        static Answer dropped()
        {
            Answer a;
            a.drop = true;
            return a;
        }
    };

    struct Request
    {
        QString host; // without port
        QByteArray method;
        QString path;
        QString query; // raw, still percent-encoded
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
    };

    explicit TestHost(QObject *parent = nullptr);
    ~TestHost() override;

    // Listens on 127.0.0.1 and ::1 with one port. Also makes the test CA
    // trusted in this process. Returns false when it could not listen.
    bool start();
    quint16 port() const { return m_port; }
    // "name:port", the form the app's host settings take.
    QString hostPort(const QString &name) const;
    // "https://name:port"
    QString origin(const QString &name) const;

    // An empty host matches every host name. A later serve() for the same
    // host and path replaces the earlier one.
    void serve(const QString &host, const QString &path, const Answer &answer);
    void serve(const QString &path, const Answer &answer) { serve(QString(), path, answer); }
    void serveFile(const QString &host, const QString &path, const QString &filePath,
        const QByteArray &contentType = "application/json");
    // Answers given once each, in order, before the standing answer.
    void serveOnce(const QString &host, const QString &path, const Answer &answer);
    void unserve(const QString &host, const QString &path);
    void clearAnswers();
    // For requests nothing matches: 404 unless set.
    void setFallback(const Answer &answer) { m_fallback = answer; }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    QList<Request> requestsTo(const QString &host, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // Adds the test CA to the process's default TLS configuration (once).
    static void trustTestCa();
    static QString certsDir();

Q_SIGNALS:
    void requestReceived(const TestHost::Request &request);

private:
    friend class TestHostServer;
    Answer answerFor(const Request &request);
    void record(const Request &request);

    struct Key
    {
        QString host;
        QString path;
        bool operator==(const Key &) const = default;
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.host, k.path); }

    std::unique_ptr<TestHostServer> m_server;
    quint16 m_port = 0;
    QHash<Key, Answer> m_answers;
    QHash<Key, QList<Answer>> m_once;
    Answer m_fallback = Answer::withStatus(404);
    QList<Request> m_requests;
};
