#include "test_host.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifndef LUMORA_TEST_SUPPORT_DIR
#error "LUMORA_TEST_SUPPORT_DIR must name tests/support"
#endif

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
} // namespace

class TestHostServer : public QAbstractHttpServer
{
public:
    explicit TestHostServer(TestHost *owner)
        : m_owner(owner)
    { }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        TestHost::Request r;
        QByteArray host = request.value("Host");
        if (host.isEmpty())
            host = request.value("host");
        r.host = QString::fromUtf8(host);
        // Drop the port, but keep an IPv6 literal whole.
        if (r.host.startsWith(QLatin1Char('['))) {
            r.host = r.host.section(QLatin1Char(']'), 0, 0) + QLatin1Char(']');
        } else if (r.host.contains(QLatin1Char(':'))) {
            r.host = r.host.section(QLatin1Char(':'), 0, 0);
        }
        r.method = methodName(request.method());
        r.path = request.url().path(QUrl::FullyEncoded);
        r.query = request.url().query(QUrl::FullyEncoded);
        r.body = request.body();
        r.headers = request.headers();
        m_owner->record(r);
        const TestHost::Answer answer = m_owner->answerFor(r);

        QPointer<QTcpSocket> guard(socket);
        auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
        auto respond = [guard, responder, answer]() {
            if (!guard)
                return;
            if (answer.drop) {
                // Promise a body, send part of it, then cut the line: the
                // client sees a broken transfer (a bare close before any
                // byte only makes Qt's client resend the request).
                responder->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
                responder->writeHeader("Content-Type", "application/json");
                responder->writeHeader("Content-Length", "1000");
                responder->writeBody(QByteArray("[{\"id\":"));
                QTimer::singleShot(50, guard.data(), [guard]() {
                    if (guard)
                        guard->disconnectFromHost();
                });
                return;
            }
            responder->writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(answer.status));
            if (!answer.contentType.isEmpty())
                responder->writeHeader("Content-Type", answer.contentType);
            responder->writeHeader("Content-Length", QByteArray::number(answer.body.size()));
            responder->writeBody(answer.body);
        };
        if (answer.delay.count() > 0)
            QTimer::singleShot(answer.delay, socket, respond);
        else
            respond();
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

private:
    TestHost *m_owner;
};

QByteArray TestHost::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

TestHost::TestHost(QObject *parent)
    : QObject(parent)
{ }

TestHost::~TestHost() = default;

QString TestHost::certsDir()
{
    return QStringLiteral(LUMORA_TEST_SUPPORT_DIR "/certs");
}

void TestHost::trustTestCa()
{
    static bool done = false;
    if (done)
        return;
    const auto cas = QSslCertificate::fromPath(certsDir() + QStringLiteral("/ca.pem"));
    if (cas.isEmpty())
        qFatal("test CA not found in %s", qPrintable(certsDir()));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(cas);
    QSslConfiguration::setDefaultConfiguration(config);
    done = true;
}

bool TestHost::start()
{
    trustTestCa();
    QFile certFile(certsDir() + QStringLiteral("/server.pem"));
    QFile keyFile(certsDir() + QStringLiteral("/server.key"));
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    m_server = std::make_unique<TestHostServer>(this);
    m_server->sslSetup(cert, key);
    // Names under .localhost resolve to ::1 and 127.0.0.1: serve both on
    // one port, or whichever comes first may be refused.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint16 port = m_server->listen(QHostAddress::LocalHost, 0);
        if (port == 0)
            return false;
        if (m_server->listen(QHostAddress::LocalHostIPv6, port) == port) {
            m_port = port;
            return true;
        }
        // ::1 had that port taken: start again with a fresh server.
        m_server = std::make_unique<TestHostServer>(this);
        m_server->sslSetup(cert, key);
    }
    return false;
}

QString TestHost::hostPort(const QString &name) const
{
    return name + QLatin1Char(':') + QString::number(m_port);
}

QString TestHost::origin(const QString &name) const
{
    return QStringLiteral("https://") + hostPort(name);
}

void TestHost::serve(const QString &host, const QString &path, const Answer &answer)
{
    m_answers.insert(Key { host, path }, answer);
}

void TestHost::serveFile(
    const QString &host, const QString &path, const QString &filePath, const QByteArray &contentType)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("test file not readable: %s", qPrintable(filePath));
    Answer a;
    a.body = f.readAll();
    a.contentType = contentType;
    serve(host, path, a);
}

void TestHost::serveOnce(const QString &host, const QString &path, const Answer &answer)
{
    m_once[Key { host, path }].append(answer);
}

void TestHost::unserve(const QString &host, const QString &path)
{
    m_answers.remove(Key { host, path });
    m_once.remove(Key { host, path });
}

void TestHost::clearAnswers()
{
    m_answers.clear();
    m_once.clear();
}

TestHost::Answer TestHost::answerFor(const Request &request)
{
    for (const Key &key : { Key { request.host, request.path }, Key { QString(), request.path } }) {
        auto once = m_once.find(key);
        if (once != m_once.end() && !once->isEmpty())
            return once->takeFirst();
        auto it = m_answers.constFind(key);
        if (it != m_answers.constEnd())
            return *it;
    }
    return m_fallback;
}

void TestHost::record(const Request &request)
{
    m_requests.append(request);
    Q_EMIT requestReceived(request);
}

QList<TestHost::Request> TestHost::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const auto &r : m_requests) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

QList<TestHost::Request> TestHost::requestsTo(const QString &host, const QString &path) const
{
    QList<Request> out;
    for (const auto &r : m_requests) {
        if (r.host == host && r.path == path)
            out.append(r);
    }
    return out;
}
