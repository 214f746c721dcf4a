// The capped request against the real HTTPS test host: which failure each
// kind of answer gives, the body cap before the body is held, the stall
// timeout, the sink, and aborts from the caller and from the manager.
#include <QtTest>

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

#include "net/capped_request.h"
#include "support/await.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using Failure = net::RequestResult::Failure;

// Lets Failure be used as a test data column.
Q_DECLARE_METATYPE(net::RequestResult::Failure)

namespace {

// The real manager; it only notes each request as it is handed to the
// network stack.
class RecordingManager : public QNetworkAccessManager
{
public:
    // One entry per request handed to the network stack, in order; the abort-before-sending row
    // expects none.
    QList<QNetworkRequest> requests;

protected:
    // Called by the manager for each request; the request is recorded before being forwarded, so
    // its attributes (e.g. Http2AllowedAttribute) are the ones the capped request set.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        requests.append(request);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// A JSON string of exactly size bytes.
QByteArray jsonOfSize(qint64 size)
{
    // size minus two 'a's between two quotes, e.g. 1000 gives 998 letters and 1000 bytes in all.
    // The callers pass sizes of at least 2.
    return '"' + QByteArray(size - 2, 'a') + '"';
}

} // namespace

class TestCappedRequest : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Recreated in init, so each test's recorded requests start empty.
    std::unique_ptr<RecordingManager> m_manager;

    QNetworkRequest request(const QString &path)
    {
        // Every request goes to the cdn.localhost origin of the test host.
        return QNetworkRequest(QUrl(m_host.origin(QStringLiteral("cdn.localhost")) + path));
    }

private Q_SLOTS:
    // The whole case depends on the host being up.
    void initTestCase() { QVERIFY(m_host.start()); }
    void init()
    {
        // Answers and recorded requests from the previous test are dropped.
        m_host.clearAnswers();
        m_host.clearRequests();
        m_manager = std::make_unique<RecordingManager>();
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<qint64>("cap"); // below zero: none
        QTest::addColumn<int>("stallMs"); // 0: none
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<int>("gotStatus");
        QTest::addColumn<bool>("tooLarge");

        // A cap of -1 means no limit on the body.
        QTest::newRow("ok") << 200 << qint64(1000) << false << false << 0 << qint64(-1) << 0 << Failure::None
                            << 200 << false;
        QTest::newRow("at the cap") << 200 << qint64(1000) << false << false << 0 << qint64(1000) << 0
                                    << Failure::None << 200 << false;
        QTest::newRow("404") << 404 << qint64(20) << false << false << 0 << qint64(-1) << 0
                             << Failure::HttpStatus << 404 << false;
        // The status says more than the size, which is still reported.
        QTest::newRow("404 over the cap") << 404 << qint64(5000) << false << false << 0 << qint64(1000) << 0
                                          << Failure::HttpStatus << 404 << true;
        // The host breaks the connection without a body, yet status 200 is still reported, and the
        // failure carries an error string.
        QTest::newRow("dropped") << 200 << qint64(0) << false << true << 0 << qint64(-1) << 0
                                 << Failure::Transfer << 200 << false;
        // The host promises 1000 bytes and breaks off after a few: only the
        // announced length can name the cap.
        QTest::newRow("too large by announced length")
            << 200 << qint64(0) << false << true << 0 << qint64(500) << 0 << Failure::TooLarge << 200 << true;
        // A small compressed body announces its small length and grows past
        // the cap as it is inflated.
        QTest::newRow("too large while arriving") << 200 << qint64(64000) << true << false << 0
                                                  << qint64(1000) << 0 << Failure::TooLarge << 200 << true;
        // 1001 bytes against a cap of 1000: TooLarge, tooLarge set and no body kept.
        QTest::newRow("one byte over") << 200 << qint64(1001) << false << false << 0 << qint64(1000) << 0
                                       << Failure::TooLarge << 200 << true;
        // The answer is delayed 3000 ms but the stall timeout is 300 ms, so the request times out
        // with status 0, as no header arrived.
        QTest::newRow("no answer within the stall time")
            << 200 << qint64(10) << false << false << 3000 << qint64(-1) << 300 << Failure::TimedOut << 0
            << false;
        // A 100 ms delay is well inside a 2000 ms stall timeout, so the body arrives whole.
        QTest::newRow("answer within the stall time") << 200 << qint64(10) << false << false << 100
                                                      << qint64(-1) << 2000 << Failure::None << 200 << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, deflated);
        QFETCH(bool, dropped);
        QFETCH(int, delayMs);
        QFETCH(qint64, cap);
        QFETCH(int, stallMs);
        QFETCH(Failure, failure);
        QFETCH(int, gotStatus);
        QFETCH(bool, tooLarge);

        // Size 0 gives an empty body without calling jsonOfSize.
        const QByteArray body = size > 0 ? jsonOfSize(size) : QByteArray();
        // qCompress puts a 4-byte length before its zlib stream; mid(4) drops it, leaving the
        // stream that a "deflate" encoding carries.
        TestHost::Answer answer = dropped
            ? TestHost::Answer::dropped()
            : TestHost::Answer::json(deflated ? qCompress(body).mid(4) : body, status);
        if (deflated)
            answer.headers = { { "Content-Encoding", "deflate" } };
        answer.delay = std::chrono::milliseconds(delayMs);
        m_host.serve("cdn.localhost", "/a", answer);

        net::RequestOptions options;
        options.maxBytes = cap;
        options.stallTimeout = std::chrono::milliseconds(stallMs);
        QElapsedTimer clock;
        clock.start();
        // The test waits here until the fetch has produced its result.
        const net::RequestResult got = await(net::fetch(m_manager.get(), request("/a"), options));

        QCOMPARE(got.failure, failure);
        QCOMPARE(got.status, gotStatus);
        QCOMPARE(got.tooLarge, tooLarge);
        if (failure == Failure::None)
            QCOMPARE(got.body, body);
        if (failure == Failure::TooLarge)
            QVERIFY(got.body.isEmpty());
        if (failure == Failure::Transfer)
            QVERIFY(!got.errorString.isEmpty());
        // The timeout must end the wait before the delayed answer would arrive.
        if (failure == Failure::TimedOut)
            QVERIFY2(clock.elapsed() < delayMs, qPrintable(QString::number(clock.elapsed())));
        // Qt 6.4's client hangs on a dropped connection once HTTP/2 was offered.
        QCOMPARE(m_manager->requests.size(), 1);
        QCOMPARE(m_manager->requests[0].attribute(QNetworkRequest::Http2AllowedAttribute).toBool(), false);
    }

    void methodBodyAndHeadersAreSent()
    {
        m_host.serve("cdn.localhost", "/post", TestHost::Answer::json("{}"));
        QNetworkRequest r = request("/post");
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        net::RequestOptions options;
        options.method = "POST";
        options.body = R"({"id":12})";
        const net::RequestResult got = await(net::fetch(m_manager.get(), r, options));
        QVERIFY(got.ok());
        // The response header is looked up by its lower-case name.
        QCOMPARE(got.header("content-type"), QByteArray("application/json"));
        // What the host actually received, to check method, body and header.
        const auto recorded = m_host.requestsTo("cdn.localhost", "/post");
        QCOMPARE(recorded.size(), 1);
        QCOMPARE(recorded[0].method, QByteArray("POST"));
        QCOMPARE(recorded[0].body, QByteArray(R"({"id":12})"));
        QCOMPARE(recorded[0].header("Content-Type"), QByteArray("application/json"));
    }

    // Pieces of a 2xx body reach the sink, in order and whole, and the
    // result holds none of it; the cap counts what was handed on.
    void sinkTakesTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<bool>("reachesSink");

        // One MiB, 1048576 bytes.
        const qint64 mb = qint64(1) << 20;
        // A 3 MiB body, so the sink receives it in pieces whose order matters.
        QTest::newRow("large body") << 200 << 3 * mb << false << qint64(-1) << Failure::None << true;
        // The body of a non-2xx answer does not reach the sink.
        QTest::newRow("error page") << 404 << qint64(5000) << false << qint64(-1) << Failure::HttpStatus
                                    << false;
        // 64000 bytes compressed, well past the 1000-byte cap once inflated.
        QTest::newRow("inflates past the cap")
            << 200 << 64 * qint64(1000) << true << qint64(1000) << Failure::TooLarge << false;
    }
    void sinkTakesTheBody()
    {
        QFETCH(int, status);
        QFETCH(qint64, size);
        QFETCH(bool, deflated);
        QFETCH(qint64, cap);
        QFETCH(Failure, failure);
        QFETCH(bool, reachesSink);

        const QByteArray body = jsonOfSize(size);
        TestHost::Answer answer = TestHost::Answer::json(deflated ? qCompress(body).mid(4) : body, status);
        if (deflated)
            answer.headers = { { "Content-Encoding", "deflate" } };
        m_host.serve("cdn.localhost", "/file", answer);

        QByteArray received;
        // Stays -1 until progress fires; at the end it must equal the body size.
        qint64 lastProgress = -1;
        net::RequestOptions options;
        options.maxBytes = cap;
        // Returning true asks for the next piece.
        options.sink = [&](const QByteArray &piece) {
            received += piece;
            return true;
        };
        options.progress = [&](qint64 done, qint64) { lastProgress = done; };
        const net::RequestResult got = await(net::fetch(m_manager.get(), request("/file"), options));

        QCOMPARE(got.failure, failure);
        // In every row the result holds no body, since the sink takes it or nothing is kept.
        QVERIFY(got.body.isEmpty());
        if (reachesSink) {
            QCOMPARE(received.size(), body.size());
            QCOMPARE(received, body);
            QCOMPARE(lastProgress, qint64(body.size()));
        } else {
            // Over the cap, nothing past it is handed on.
            QVERIFY(cap < 0 ? received.isEmpty() : received.size() <= cap);
        }
    }

    void sinkRefusingStopsTheRequest()
    {
        // A 4 MiB body, so more than one piece would follow if the sink accepted.
        m_host.serve("cdn.localhost", "/file", TestHost::Answer::json(jsonOfSize(qint64(4) << 20)));
        int pieces = 0;
        net::RequestOptions options;
        options.sink = [&](const QByteArray &) {
            ++pieces;
            return false;
        };
        const net::RequestResult got = await(net::fetch(m_manager.get(), request("/file"), options));
        QCOMPARE(got.failure, Failure::Aborted);
        // Refusing the first piece stops delivery; no second piece is handed on.
        QCOMPARE(pieces, 1);
    }

    // An abort from the caller, before or while the request waits for its
    // answer, and an abort of the manager's replies (as an owner going away
    // does) both end the waiting at once.
    void abortsEndTheWait_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<Failure>("failure");
        QTest::newRow("before sending") << "before" << Failure::Aborted;
        QTest::newRow("while waiting") << "caller" << Failure::Aborted;
        // Aborting the manager's replies is a transfer failure with OperationCanceledError, not
        // Aborted; only capped.abort() counts as the caller's abort.
        QTest::newRow("the manager's replies") << "manager" << Failure::Transfer;
    }
    void abortsEndTheWait()
    {
        QFETCH(QString, how);
        QFETCH(Failure, failure);
        TestHost::Answer slow = TestHost::Answer::json("{}");
        slow.delay = 5s;
        m_host.serve("cdn.localhost", "/slow", slow);

        // Made directly rather than through fetch so the test can abort it; send starts it.
        net::CappedRequest capped(m_manager.get(), request("/slow"));
        if (how == QLatin1String("before")) {
            capped.abort();
        } else {
            // Fires before the answer, so before this frame ends.
            QTimer::singleShot(200ms, m_manager.get(), [&] {
                if (how == QLatin1String("caller")) {
                    capped.abort();
                    return;
                }
                // The manager is the parent of the replies it creates, so its direct children are
                // the replies in flight.
                const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
                for (QNetworkReply *reply : replies)
                    reply->abort();
            });
        }
        QElapsedTimer clock;
        clock.start();
        const net::RequestResult got = await(capped.send());
        QCOMPARE(got.failure, failure);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        if (how == QLatin1String("before"))
            QVERIFY(m_manager->requests.isEmpty());
        if (how == QLatin1String("manager"))
            QCOMPARE(got.networkError, QNetworkReply::OperationCanceledError);
    }
};

// No widgets are needed, so no GUI application is made.
QTEST_GUILESS_MAIN(TestCappedRequest)
#include "tst_capped_request.moc"
