/*
 * Runs an HttpsServer on the test certificates. Each incoming request is copied into a Request,
 * recorded and signalled, then given the Answer that answerFor picks from the one-shot queues, the
 * standing answers and the fallback. That answer is sent at once, after its delay, or as a broken
 * reply. start() must succeed before port(), hostPort() and origin() mean anything. serve calls
 * may come at any time, since the lookup happens per request.
 */
#include "test_host.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTimer>

#include "https_server.h"

#ifndef LUMORA_TEST_SUPPORT_DIR
#error "LUMORA_TEST_SUPPORT_DIR must name tests/support"
#endif

// A named subclass lets the header forward-declare the server type for its unique_ptr and befriend
// it.
class TestHostServer : public HttpsServer
{
public:
    using HttpsServer::HttpsServer;
};

QByteArray TestHost::Request::header(const QByteArray &name) const
{
    // The first match wins, ignoring case: header("content-type") finds a "Content-Type" field.
    // The result is empty when there is none.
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
    // A static flag makes this once per process. Only the default configuration changes, so
    // sockets made after the call pick it up.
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
    // No server is made when either file cannot be opened.
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        return false;
    const QSslCertificate cert(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    m_server = std::make_unique<TestHostServer>(cert, key);
    m_server->setHandler([this](const HttpRequest &request, const HttpResponderPtr &responder) {
        Request r;
        r.host = request.host;
        r.method = request.method;
        r.path = request.path;
        r.query = request.query;
        r.body = request.body;
        r.headers = request.headers;
        record(r);
        const Answer answer = answerFor(r);
        // The lambda copies responder and answer, so a delayed reply still has both after the
        // handler has returned.
        auto respond = [responder, answer]() {
            if (answer.drop)
                responder->sendBroken("application/json", "[{\"id\":", 1000);
            else
                responder->send(answer.status, answer.contentType, answer.body, answer.headers);
        };
        // With this as the timer's context, a pending delayed reply is dropped if the TestHost is
        // destroyed first.
        if (answer.delay.count() > 0)
            QTimer::singleShot(answer.delay, this, respond);
        else
            respond();
    });
    // Port 0 lets the system choose; a port of 0 coming back is taken as failure.
    m_port = m_server->listen(0);
    return m_port != 0;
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
    // Appended, so several serveOnce calls for one key are used in the order they were made.
    m_once[Key { host, path }].append(answer);
}

void TestHost::unserve(const QString &host, const QString &path)
{
    m_answers.remove(Key { host, path });
    // Only this exact key is removed; an any-host entry for the same path still answers.
    m_once.remove(Key { host, path });
}

void TestHost::clearAnswers()
{
    m_answers.clear();
    m_once.clear();
}

TestHost::Answer TestHost::answerFor(const Request &request)
{
    // The exact host is checked fully, one-shot then standing, before the any-host key. Example:
    // with serveOnce("", "/a", A) and serve("cdn.localhost", "/a", B), a request to
    // cdn.localhost/a gets B, and A stays queued.
    for (const Key &key : { Key { request.host, request.path }, Key { QString(), request.path } }) {
        auto once = m_once.find(key);
        // Emptied queues stay in the hash but are skipped here.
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
    // Recorded before the answer is chosen, so delayed and dropped requests still show in
    // requests(). The signal fires from inside the handler.
    m_requests.append(request);
    Q_EMIT requestReceived(request);
}

QList<TestHost::Request> TestHost::requestsTo(const QString &path) const
{
    // Matches the path on every host; the query is kept apart in Request and plays no part.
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
