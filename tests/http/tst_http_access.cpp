// One-shot requests against the real HTTPS test host: what callers rely on
// (decoded body kinds, errors for failures) and what the host records.
#include <QtTest>

#include <qcoro/qcorotask.h>

#include "support/await.h"
#include "support/test_host.h"
#include "utils/http_access.h"

using namespace std::chrono_literals;

// One TestHost serves every test; it is started once in initTestCase, and init clears both its
// answers and its recorded requests, so each test sees only what it serves and sends itself.
class TestHttpAccess : public QObject
{
    Q_OBJECT
    TestHost m_host;

    // Joining the host's origin for a host name with a path lets one path be answered differently
    // per host name, as answersByHostAndOnce relies on.
    QUrl url(const QString &host, const QString &path) { return QUrl(m_host.origin(host) + path); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }
    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
    }

    // The kind follows the Content-Type, not the body. "[1]" sent as text/plain stays Text, a
    // charset parameter or a +json suffix still gives Json, a missing type gives Text, and an
    // empty body gives None even under application/json.
    void bodyKinds_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("kind");
        QTest::newRow("json") << QByteArray("application/json") << QByteArray("[1]")
                              << int(HttpBody::Kind::Json);
        QTest::newRow("json with charset")
            << QByteArray("application/json; charset=utf-8") << QByteArray("{}") << int(HttpBody::Kind::Json);
        QTest::newRow("vendor json") << QByteArray("application/problem+json") << QByteArray("{}")
                                     << int(HttpBody::Kind::Json);
        QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray("[1]")
                                    << int(HttpBody::Kind::Text);
        QTest::newRow("html") << QByteArray("text/html") << QByteArray("<html/>")
                              << int(HttpBody::Kind::Text);
        QTest::newRow("no content type") << QByteArray() << QByteArray("x") << int(HttpBody::Kind::Text);
        QTest::newRow("empty json") << QByteArray("application/json") << QByteArray()
                                    << int(HttpBody::Kind::None);
    }
    void bodyKinds()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(int, kind);
        m_host.serve("cdn.localhost", "/x.json", TestHost::Answer::text(body, contentType));
        const HttpBody got = await(HttpAccess::getOnline(url("cdn.localhost", "/x.json")));
        QCOMPARE(int(got.kind), kind);
        // Whatever the kind, the bytes come back unchanged.
        QCOMPARE(got.data, body);
    }

    // When drop is true the connection is cut and the status column is unused (0); every other row
    // sends a bare status, and each must surface as HttpError.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::newRow("500") << 500 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("redirect loop-free 304") << 304 << false;
        QTest::newRow("dropped connection") << 0 << true;
    }
    void failures()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        m_host.serve("/f", drop ? TestHost::Answer::dropped() : TestHost::Answer::withStatus(status));
        QVERIFY_THROWS_EXCEPTION(HttpError, await(HttpAccess::getOnline(url("cdn.localhost", "/f"))));
    }

    void connectionRefused()
    {
        // Nothing listens on port 1.
        QVERIFY_THROWS_EXCEPTION(HttpError, await(HttpAccess::getOnline(QUrl("https://localhost:1/x"))));
    }

    // The host records each request's method, body and headers. The header is looked up by its
    // lower-case name, and startsWith allows a charset parameter after the type.
    void postSendsJsonAndIsRecorded()
    {
        m_host.serve("count.cdn.localhost", "/api/p", TestHost::Answer::json("{\"ok\":true}"));
        const HttpBody got = await(
            HttpAccess::postJsonOnline(url("count.cdn.localhost", "/api/p"), QByteArray("{\"a\":1}")));
        QVERIFY(got.isJson());
        const auto reqs = m_host.requestsTo("count.cdn.localhost", "/api/p");
        QCOMPARE(reqs.size(), 1);
        QCOMPARE(reqs[0].method, QByteArray("POST"));
        QCOMPARE(reqs[0].body, QByteArray("{\"a\":1}"));
        QVERIFY(reqs[0].header("content-type").startsWith("application/json"));
    }

    void delayedAnswerArrives()
    {
        TestHost::Answer a = TestHost::Answer::json("[]");
        // The answer is held back 300 ms, and the request must still complete with the full body.
        a.delay = 300ms;
        m_host.serve("/slow", a);
        const HttpBody got = await(HttpAccess::getOnline(url("cdn.localhost", "/slow")));
        QCOMPARE(got.data, QByteArray("[]"));
    }

    // Every answer body has a cap: at the cap it is read; over it, also when
    // a small compressed answer inflates past it, it is an error naming the
    // cap. Without a cap given (configuration, marks, short links) it is 1 MB.
    void bodyCap_data()
    {
        QTest::addColumn<qint64>("cap"); // 0: the default
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("error"); // empty: read
        const QString over1000 = QStringLiteral("answer larger than the 1000 bytes limit");
        const QString over1MB = QStringLiteral("answer larger than the 1 MB limit");
        // One megabyte here is 1 << 20 = 1048576 bytes, so the default rows test exactly 1048576
        // and 1048577.
        const qint64 mb = qint64(1) << 20;
        QTest::newRow("at the cap") << qint64(1000) << qint64(1000) << false << false << QString();
        QTest::newRow("one byte over") << qint64(1000) << qint64(1001) << false << false << over1000;
        QTest::newRow("far over") << qint64(1000) << 4 * mb << false << false << over1000;
        QTest::newRow("inflates to the cap") << qint64(1000) << qint64(1000) << true << false << QString();
        QTest::newRow("inflates past the cap")
            << qint64(1000) << 64 * qint64(1000) << true << false << over1000;
        QTest::newRow("post at the cap") << qint64(1000) << qint64(1000) << false << true << QString();
        QTest::newRow("post one byte over") << qint64(1000) << qint64(1001) << false << true << over1000;
        QTest::newRow("default, at 1 MB") << qint64(0) << mb << false << false << QString();
        QTest::newRow("default, one byte over") << qint64(0) << mb + 1 << false << false << over1MB;
        QTest::newRow("post default, one byte over") << qint64(0) << mb + 1 << false << true << over1MB;
    }
    void bodyCap()
    {
        QFETCH(qint64, cap);
        QFETCH(qint64, size);
        QFETCH(bool, deflated);
        QFETCH(bool, post);
        QFETCH(QString, error);
        // A JSON string of exactly that many bytes.
        const QByteArray body = '"' + QByteArray(size - 2, 'a') + '"';
        // qCompress gives a 4-byte length, then the zlib stream "deflate" names.
        TestHost::Answer answer = TestHost::Answer::json(deflated ? qCompress(body).mid(4) : body);
        // With this header the client inflates the body, and the cap applies to the inflated size.
        // In the "inflates past the cap" row, 64000 bytes of repeated text compress to far fewer,
        // yet must still fail against 1000.
        if (deflated)
            answer.headers = { { "Content-Encoding", "deflate" } };
        m_host.serve("cdn.localhost", "/capped", answer);
        const QUrl address = url("cdn.localhost", "/capped");
        // A cap of 0 selects the overloads without a cap argument, which is how the 1 MB default
        // is exercised; each call builds a fresh request.
        const auto send = [&] {
            if (post)
                return cap > 0 ? HttpAccess::postJsonOnline(address, "{}", cap)
                               : HttpAccess::postJsonOnline(address, "{}");
            return cap > 0 ? HttpAccess::getOnline(address, cap) : HttpAccess::getOnline(address);
        };

        // An empty error text means the answer must be read whole and classified as JSON.
        if (error.isEmpty()) {
            const HttpBody got = await(send());
            QVERIFY(got.isJson());
            QCOMPARE(got.data.size(), body.size());
            QCOMPARE(got.data, body);
            return;
        }
        // A try/catch is used instead of QVERIFY_THROWS_EXCEPTION so that the error text, which
        // names the cap, can be checked.
        try {
            await(send());
            QFAIL("an answer over the cap was read");
        } catch (const HttpError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    // The announced length alone ends it: this answer promises 1000 bytes
    // and breaks off after a few, so only the up-front check names the cap.
    void announcedLengthOverTheCapEndsAtOnce()
    {
        m_host.serve("cdn.localhost", "/promise", TestHost::Answer::dropped());
        try {
            // The cap of 500 is below the promised 1000 bytes.
            await(HttpAccess::getOnline(url("cdn.localhost", "/promise"), 500));
            QFAIL("a broken answer was read");
        } catch (const HttpError &e) {
            QVERIFY2(
                QString::fromUtf8(e.what()).contains("answer larger than the 500 bytes limit"), e.what());
        }
    }

    // A serveOnce answer is given first and then the lasting answer for the same host and path
    // takes over again, while the same path on cdn.localhost keeps its own answer.
    void answersByHostAndOnce()
    {
        m_host.serve("cdn.localhost", "/v", TestHost::Answer::json("1"));
        m_host.serve("conf.localhost", "/v", TestHost::Answer::json("2"));
        m_host.serveOnce("conf.localhost", "/v", TestHost::Answer::json("first"));
        QCOMPARE(await(HttpAccess::getOnline(url("cdn.localhost", "/v"))).data, QByteArray("1"));
        QCOMPARE(await(HttpAccess::getOnline(url("conf.localhost", "/v"))).data, QByteArray("first"));
        QCOMPARE(await(HttpAccess::getOnline(url("conf.localhost", "/v"))).data, QByteArray("2"));
    }
};

QTEST_GUILESS_MAIN(TestHttpAccess)
#include "tst_http_access.moc"
