// The HTTPS server core under hostile and heavy clients: a real TLS server
// on 127.0.0.1, raw requests written byte for byte, and after every case a
// plain request that must still be answered.
#include <QFile>
#include <QScopeGuard>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

#include "https_server.h"
#include "support/test_host.h"

using namespace std::chrono_literals;

namespace {

// Each data row names one of these. Only Raw rows use the request, lastBody and closes columns;
// Trickle and OversizeBody use just the statuses.
enum class Attack {
    Raw, // write the request, read the answers
    SilentOpenedAndClosed, // TCP connections that never say hello, closed again
    SilentHeld, // the same, left open
    SlotsTaken, // every connection slot taken by silent connections, then a client
    Trickle, // a header sent one byte at a time, never finished
    OversizeBody, // a huge Content-Length with the body streaming in
};

// Only the status code and body are parsed from an answer. A status that cannot be parsed stays 0.
struct Answer
{
    int status = 0;
    QByteArray body;
};

// Splits the complete answers off the front of what was read.
QList<Answer> takeAnswers(QByteArray &in)
{
    QList<Answer> out;
    // Example: in = "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nok\n" gives status 200 and body
    // "ok\n", and those bytes leave in. An answer whose body has not fully arrived is left in
    // place for the next call.
    for (;;) {
        const qsizetype end = in.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray head = in.left(end).toLower();
        qint64 length = 0;
        for (const QByteArray &line : head.split('\n')) {
            if (line.startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (in.size() < end + 4 + length)
            break;
        // The status is the second space-separated token of the lowercased head, which lies on the
        // status line.
        out.append({ head.split(' ').value(1).toInt(), in.mid(end + 4, length) });
        in.remove(0, end + 4 + length);
    }
    return out;
}

QList<int> statusesOf(const QList<Answer> &answers)
{
    QList<int> out;
    for (const Answer &a : answers)
        out.append(a.status);
    return out;
}

// Under AddressSanitizer freed blocks wait in its quarantine instead of going
// back to the allocator, so resident memory says nothing about what we keep.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryIsMeaningful = false;
#else
constexpr bool residentMemoryIsMeaningful = true;
#endif

// Example: "VmRSS:   12345 kB" yields 12345. Where /proc/self/status is missing this returns 0, so
// the measured growth is 0 and the memory check passes.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QByteArray fields(int count)
{
    // Each line has a distinct name. With the Host line of the get prefix, fields(97) plus
    // Connection makes 99 fields and fields(150) makes 151.
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += "X-Field-" + QByteArray::number(i) + ": value\r\n";
    return out;
}

} // namespace

class TestHttpsServerBounds : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpsServer> m_server;
    quint16 m_port = 0;
    // 64 KiB; the rows announcing Content-Length 65536 and 65537 sit exactly at it and one byte
    // over it.
    static constexpr qint64 kBodyCap = 64 * 1024;
    // Given to the server's limits; slotsTaken opens exactly this many connections.
    static constexpr int kMaxConnections = 64;

    // Connects by IP but checks the certificate against "localhost", trusted through the test CA
    // added in initTestCase. Returns null when no TLS session is up within 10 s.
    std::unique_ptr<QSslSocket> connectTls()
    {
        auto socket = std::make_unique<QSslSocket>();
        QSignalSpy encrypted(socket.get(), &QSslSocket::encrypted);
        socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_port, QStringLiteral("localhost"));
        if (!encrypted.wait(10000)) {
            qWarning() << "no TLS session:" << socket->errorString();
            return nullptr;
        }
        return socket;
    }

    // Reads until `count` answers are in or the server closes.
    static QList<Answer> readAnswers(QSslSocket &socket, qsizetype count, int timeoutMs = 5000)
    {
        QList<Answer> got;
        QByteArray in;
        QElapsedTimer timer;
        timer.start();
        // Polls every 10 ms. It stops on enough answers, the timeout or a disconnect; the read
        // after the loop catches bytes that came with the close.
        while (got.size() < count && timer.elapsed() < timeoutMs) {
            QTest::qWait(10);
            in += socket.readAll();
            got += takeAnswers(in);
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
        }
        in += socket.readAll();
        got += takeAnswers(in);
        return got;
    }

    // 0 stands for no TLS session or no answer, so a comparison with 200 fails instead of
    // dereferencing null.
    int plainRequest()
    {
        const auto socket = connectTls();
        if (!socket)
            return 0;
        socket->write("GET /ok HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
        const QList<Answer> got = readAnswers(*socket, 1, 10000);
        return got.isEmpty() ? 0 : got.first().status;
    }

    // With closes set, the server must drop the connection within 4 s. Otherwise the same
    // connection must serve one more GET.
    void raw(const QByteArray &request, const QList<int> &statuses, const QByteArray &lastBody, bool closes)
    {
        const auto socket = connectTls();
        QVERIFY(socket);
        socket->write(request);
        const QList<Answer> got = readAnswers(*socket, statuses.size());
        QCOMPARE(statusesOf(got), statuses);
        // Reached only when the statuses matched, since QCOMPARE returns on failure, so got.last()
        // exists.
        if (!lastBody.isEmpty())
            QCOMPARE(got.last().body, lastBody);
        if (closes) {
            QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 4000);
            return;
        }
        // Kept open: the same connection takes the next request.
        socket->write("GET /ok HTTP/1.1\r\nHost: localhost\r\n\r\n");
        QCOMPARE(statusesOf(readAnswers(*socket, 1)), QList<int> { 200 });
    }

    // Plain TCP that never sends a TLS hello. The callers delete the sockets through a scope
    // guard.
    void openSilent(int count, QList<QTcpSocket *> &sockets)
    {
        for (int i = 0; i < count; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, m_port);
            sockets.append(s);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            std::all_of(sockets.cbegin(), sockets.cend(),
                [](QTcpSocket *s) { return s->state() == QAbstractSocket::ConnectedState; }),
            10000);
    }

    void silent(bool held)
    {
        QList<QTcpSocket *> sockets;
        // The guard deletes the sockets on every exit, including the early return of a failed
        // QCOMPARE.
        const auto cleanup = qScopeGuard([&sockets]() { qDeleteAll(sockets); });
        openSilent(50, sockets);
        // Aborted at once: the server must cope with connections that vanish before any handshake.
        if (!held) {
            for (QTcpSocket *s : sockets)
                s->abort();
        } else {
            // Served while they hang; then the handshake timeout ends them.
            QCOMPARE(plainRequest(), 200);
            // Waits 8 s against the 3 s handshake timeout set in initTestCase.
            QTRY_VERIFY_WITH_TIMEOUT(
                std::all_of(sockets.cbegin(), sockets.cend(),
                    [](QTcpSocket *s) { return s->state() == QAbstractSocket::UnconnectedState; }),
                8000);
        }
    }

    void slotsTaken()
    {
        QList<QTcpSocket *> sockets;
        const auto cleanup = qScopeGuard([&sockets]() { qDeleteAll(sockets); });
        openSilent(kMaxConnections, sockets);
        // Waits until the server counts all 64 as open, so the client that follows is one past the
        // limit.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), kMaxConnections, 5000);
        // A client that sends its request takes the place of the one that
        // has waited longest; the others wait on.
        QCOMPARE(plainRequest(), 200);
        QVERIFY(m_server->openConnections() <= kMaxConnections);
        // The first socket is the one that has waited longest and is the one closed; the last must
        // still be open.
        QTRY_COMPARE_WITH_TIMEOUT(sockets.first()->state(), QAbstractSocket::UnconnectedState, 2000);
        QCOMPARE(sockets.last()->state(), QAbstractSocket::ConnectedState);
        for (QTcpSocket *s : sockets)
            s->abort();
        // Once all are aborted the count must reach 0, so the slots are released.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 5000);
    }

    void trickle(const QList<int> &statuses)
    {
        const auto socket = connectTls();
        QVERIFY(socket);
        // The header never ends with a blank line. A thousand bytes at 100 ms each would take
        // about 100 s, so the loop ends on the server's close or the 10 s cap.
        const QByteArray header = "GET /ok HTTP/1.1\r\nHost: localhost\r\nX-Slow: " + QByteArray(1000, 'a');
        QElapsedTimer timer;
        timer.start();
        QByteArray in;
        for (qsizetype i = 0; i < header.size() && socket->state() == QAbstractSocket::ConnectedState
             && timer.elapsed() < 10000;
             ++i) {
            socket->write(header.mid(i, 1));
            QTest::qWait(100);
            in += socket->readAll();
        }
        in += socket->readAll();
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        // The trickle does not keep the idle timeout (1 s) from running out.
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        // The data row expects 408 to come before the close.
        QCOMPARE(statusesOf(takeAnswers(in)), statuses);
    }

    void oversizeBody(const QList<int> &statuses)
    {
        // Sampled before connecting. Client and server share this process, so the figure covers
        // both.
        const qint64 before = residentKb();
        qint64 peak = before;
        const auto socket = connectTls();
        QVERIFY(socket);
        // 157286400 bytes is 150 × 1048576, far beyond kBodyCap, announced before any body byte.
        socket->write("POST /echo HTTP/1.1\r\nHost: localhost\r\nContent-Length: 157286400\r\n\r\n");
        // Stream the body as fast as it is taken, holding little on this
        // side, until the server closes or 48 MB are out.
        const QByteArray piece(64 * 1024, 'x');
        qint64 sent = 0;
        QByteArray in;
        QList<Answer> got;
        QElapsedTimer timer;
        timer.start();
        while (socket->state() == QAbstractSocket::ConnectedState && sent < 48 * 1024 * 1024
            && timer.elapsed() < 30000) {
            // Writes only while under 256 KB is pending on this side, so the client's buffers add
            // little to the memory measured.
            if (socket->bytesToWrite() + socket->encryptedBytesToWrite() < 256 * 1024) {
                socket->write(piece);
                sent += piece.size();
                // Lets the server's socket read what was just written, since both run on this
                // thread.
                QCoreApplication::processEvents();
            } else {
                QTest::qWait(1);
            }
            in += socket->readAll();
            got += takeAnswers(in);
            peak = std::max(peak, residentKb());
        }
        in += socket->readAll();
        got += takeAnswers(in);
        qInfo("body bytes sent before the close: %lld; resident memory grew by %lld KB", sent, peak - before);
        if (residentMemoryIsMeaningful)
            QVERIFY2(peak - before < 20 * 1024, qPrintable(QStringLiteral("grew by %1 KB").arg(peak - before)));
        QCOMPARE(statusesOf(got), statuses);
        QTRY_COMPARE_WITH_TIMEOUT(socket->state(), QAbstractSocket::UnconnectedState, 4000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Needed so connectTls can verify the server certificate.
        TestHost::trustTestCa();
        QFile certFile(TestHost::certsDir() + QStringLiteral("/server.pem"));
        QFile keyFile(TestHost::certsDir() + QStringLiteral("/server.key"));
        QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
        m_server = std::make_unique<HttpsServer>(
            QSslCertificate(&certFile, QSsl::Pem), QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem));
        // A 1 s idle timeout and 3 s handshake timeout keep the trickle and silent cases short,
        // and they are set before listen().
        HttpsServer::Limits limits;
        limits.maxBodyBytes = kBodyCap;
        limits.idleTimeout = 1s;
        limits.handshakeTimeout = 3s;
        limits.maxConnections = kMaxConnections;
        m_server->setLimits(limits);
        m_server->setHandler([](const HttpRequest &request, const HttpResponderPtr &responder) {
            if (request.path == QLatin1String("/echo"))
                responder->send(200, "application/octet-stream", request.body);
            else if (request.path == QLatin1String("/slow"))
                QTimer::singleShot(300ms, [responder]() { responder->sendText(200, "slow"); });
            else
                responder->sendText(200, "ok");
        });
        // Port 0 lets the system choose; 0 coming back fails the suite here.
        m_port = m_server->listen(0);
        QVERIFY2(m_port != 0, qPrintable(m_server->errorString()));
    }

    void hostileClients_data()
    {
        QTest::addColumn<int>("attack");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QByteArray>("lastBody"); // empty: not checked
        QTest::addColumn<bool>("closes");
        const int raw = int(Attack::Raw);
        const QByteArray get = "GET /ok HTTP/1.1\r\nHost: localhost\r\n";
        const QByteArray post = "POST /echo HTTP/1.1\r\nHost: localhost\r\n";
        const QByteArray chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
        // Seventy chunks of 0x400 = 1024 bytes make 71680 bytes. The 65th chunk passes the 65536
        // cap, and no final 0 chunk is sent, so only the cap can end the body.
        QByteArray manyChunks;
        for (int i = 0; i < 70; ++i)
            manyChunks += "400\r\n" + QByteArray(1024, 'c') + "\r\n";

        QTest::newRow("50 silent connections opened and closed")
            << int(Attack::SilentOpenedAndClosed) << QByteArray() << QList<int>() << QByteArray() << true;
        QTest::newRow("50 silent connections held open")
            << int(Attack::SilentHeld) << QByteArray() << QList<int>() << QByteArray() << true;
        QTest::newRow("every connection slot taken")
            << int(Attack::SlotsTaken) << QByteArray() << QList<int>() << QByteArray() << true;
        QTest::newRow("header trickled a byte at a time")
            << int(Attack::Trickle) << QByteArray() << QList<int> { 408 } << QByteArray() << true;
        QTest::newRow("150 MB announced, streaming in")
            << int(Attack::OversizeBody) << QByteArray() << QList<int> { 413 } << QByteArray() << true;

        QTest::newRow("HTTP/1.1 keeps the connection") << raw << get + "\r\n"
                                                       << QList<int> { 200 } << QByteArray("ok\n") << false;
        QTest::newRow("HTTP/1.0 closes")
            << raw << QByteArray("GET /ok HTTP/1.0\r\n\r\n") << QList<int> { 200 } << QByteArray() << true;
        QTest::newRow("Connection: close closes") << raw << get + "Connection: close\r\n\r\n"
                                                  << QList<int> { 200 } << QByteArray() << true;
        // Host, 97 generated fields and Connection make 99, accepted, while fields(150) below
        // gives 151 and 431.
        QTest::newRow("99 fields, the last one Connection: close")
            << raw << get + fields(97) + "Connection: close\r\n\r\n"
            << QList<int> { 200 } << QByteArray() << true;
        QTest::newRow("pipelined requests answered in order")
            << raw << get + "\r\n" + post + "Content-Length: 3\r\n\r\nabc" << QList<int> { 200, 200 }
            << QByteArray("abc") << false;

        // Three 60000-byte bodies, each under the cap, queue behind a request answered 300 ms
        // later. The four answers must still come in request order, the last one echoing the third
        // body.
        const QByteArray postBody = post + "Content-Length: 60000\r\n\r\n" + QByteArray(60000, 'p');
        QTest::newRow("pipelined bodies behind a slow answer")
            << raw << "GET /slow HTTP/1.1\r\nHost: localhost\r\n\r\n" + postBody + postBody + postBody
            << QList<int> { 200, 200, 200, 200 } << QByteArray(60000, 'p') << false;

        QTest::newRow("too many header fields") << raw << get + fields(150) + "\r\n"
                                                << QList<int> { 431 } << QByteArray() << true;
        QTest::newRow("header block too large")
            << raw << get + "X-Big: " + QByteArray(70 * 1024, 'b') + "\r\n\r\n"
            << QList<int> { 431 } << QByteArray() << true;
        QTest::newRow("request line too long")
            << raw << "GET /" + QByteArray(70 * 1024, 'p') + " HTTP/1.1\r\nHost: localhost\r\n\r\n"
            << QList<int> { 414 } << QByteArray() << true;
        QTest::newRow("header line without a colon") << raw << get + "no colon here\r\n\r\n"
                                                     << QList<int> { 400 } << QByteArray() << true;
        QTest::newRow("space before the colon") << raw << get + "X-Odd : 1\r\n\r\n"
                                                << QList<int> { 400 } << QByteArray() << true;
        QTest::newRow("folded header line") << raw << get + "X-A: 1\r\n  2\r\n\r\n"
                                            << QList<int> { 400 } << QByteArray() << true;
        QTest::newRow("malformed request line") << raw << QByteArray("GET /ok\r\nHost: localhost\r\n\r\n")
                                                << QList<int> { 400 } << QByteArray() << true;
        QTest::newRow("no Host") << raw << QByteArray("GET /ok HTTP/1.1\r\n\r\n") << QList<int> { 400 }
                                 << QByteArray() << true;
        QTest::newRow("Content-Length not a number") << raw << post + "Content-Length: 12a\r\n\r\n"
                                                     << QList<int> { 400 } << QByteArray() << true;
        QTest::newRow("Content-Length with Transfer-Encoding")
            << raw << post + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
            << QList<int> { 400 } << QByteArray() << true;

        // 65536 bytes is accepted and echoed; one more byte gives 413 and a close.
        QTest::newRow("body at the cap")
            << raw << post + "Content-Length: 65536\r\n\r\n" + QByteArray(kBodyCap, 'b') << QList<int> { 200 }
            << QByteArray(kBodyCap, 'b') << false;
        QTest::newRow("body a byte over the cap")
            << raw << post + "Content-Length: 65537\r\n\r\n" + QByteArray(kBodyCap + 1, 'b')
            << QList<int> { 413 } << QByteArray() << true;
        // 413 is expected even though four bytes is far under kBodyCap.
        QTest::newRow("GET with a body")
            << raw << get + "Content-Length: 4\r\n\r\nbody" << QList<int> { 413 } << QByteArray() << true;
        // The sizes are hex (5, then 6 with an extension), and a trailer follows the 0 chunk; the
        // echoed body is "hello world".
        QTest::newRow("chunked body")
            << raw << chunked + "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n"
            << QList<int> { 200 } << QByteArray("hello world") << false;
        // 0x20000 is 131072 bytes, so 413 comes from the size line although only 1024 bytes
        // follow.
        QTest::newRow("chunk announced beyond the cap")
            << raw << chunked + "20000\r\n" + QByteArray(1024, 'c') << QList<int> { 413 } << QByteArray()
            << true;
        QTest::newRow("chunks adding up beyond the cap")
            << raw << chunked + manyChunks << QList<int> { 413 } << QByteArray() << true;
        QTest::newRow("malformed chunk size") << raw << chunked + "zz\r\n"
                                              << QList<int> { 400 } << QByteArray() << true;
    }
    void hostileClients()
    {
        QFETCH(int, attack);
        QFETCH(QByteArray, request);
        QFETCH(QList<int>, statuses);
        QFETCH(QByteArray, lastBody);
        QFETCH(bool, closes);
        switch (Attack(attack)) {
        case Attack::Raw:
            raw(request, statuses, lastBody, closes);
            break;
        case Attack::SilentOpenedAndClosed:
            silent(false);
            break;
        case Attack::SilentHeld:
            silent(true);
            break;
        case Attack::SlotsTaken:
            slotsTaken();
            break;
        case Attack::Trickle:
            trickle(statuses);
            break;
        case Attack::OversizeBody:
            oversizeBody(statuses);
            break;
        }
        // A failed check only leaves the helper, so this stops the test before the follow-up
        // request runs.
        if (QTest::currentTestFailed())
            return;
        // Every case ends with a fresh plain request that must still get 200.
        QCOMPARE(plainRequest(), 200);
    }
};

QTEST_MAIN(TestHttpsServerBounds)
#include "tst_https_server_bounds.moc"
