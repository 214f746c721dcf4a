// One-shot requests against the real HTTPS test host: what callers rely on
// (decoded body kinds, errors for failures) and what the host records.
#include <QtTest>

#include <qcoro/qcorotask.h>

#include "support/await.h"
#include "support/test_host.h"
#include "utils/http_access.h"

using namespace std::chrono_literals;

class TestHttpAccess : public QObject
{
    Q_OBJECT
    TestHost m_host;

    QUrl url(const QString &host, const QString &path) { return QUrl(m_host.origin(host) + path); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }
    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
    }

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
        QCOMPARE(got.data, body);
    }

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
        a.delay = 300ms;
        m_host.serve("/slow", a);
        const HttpBody got = await(HttpAccess::getOnline(url("cdn.localhost", "/slow")));
        QCOMPARE(got.data, QByteArray("[]"));
    }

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
