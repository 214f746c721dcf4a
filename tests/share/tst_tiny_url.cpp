// The short-link source against the real HTTPS test host: the request it
// sends, how it reads the service's answers, and the failures it raises.
#include <QtTest>

#include <nlohmann/json.hpp>

#include "config/global_cdn_config.h"
#include "repositories/tiny_url_repository.h"
#include "support/await.h"
#include "support/test_host.h"
#include "utils/http_access.h"
#include "json/json_reader.h"

// Lets QFETCH carry host answers through the data columns.
Q_DECLARE_METATYPE(TestHost::Answer)

class TestTinyUrl : public QObject
{
    Q_OBJECT
    TestHost m_host;
    const QString tiny = QStringLiteral("tiny.localhost");

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }
    // Runs before each test: the configuration is reset and tinyUrl is pointed at the test host.
    // Old answers and requests are cleared so that each test sees only its own single request.
    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().tinyUrl = m_host.hostPort(tiny);
        m_host.clearAnswers();
        m_host.clearRequests();
    }

    // One POST to the service's root with exactly {"fullUrl": address}, the
    // address in raw UTF-8 and nothing escaped that JSON does not require.
    void requestBody()
    {
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"k7"})"));
        // The address mixes non-ASCII text, double quotes and a slash. In the expected body only
        // the quotes are escaped; the Chinese text and the slash stay raw.
        const QString address = QStringLiteral("https://share.localhost/p.html?name=恩典&a=\"x\"/y");
        TinyUrlRepository repository;
        QCOMPARE(await(repository.fetchTinyUrlOnline(address)), QStringLiteral("k7"));

        const auto requests = m_host.requestsTo(tiny, "/");
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QVERIFY(requests[0].header("content-type").startsWith("application/json"));
        const QByteArray expectedBody
            = QString::fromUtf8("{\"fullUrl\":\"https://share.localhost/p.html?name=恩典&a=\\\"x\\\"/y\"}").toUtf8();
        QCOMPARE(requests[0].body, expectedBody);
        // Parsing the body back proves it has one member whose value is exactly the address.
        const auto sent = nlohmann::json::parse(requests[0].body.toStdString());
        QCOMPARE(sent.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(sent.at("fullUrl").get<std::string>()), address);
    }

    // A code is returned as is, and other members are ignored. An empty code, a null code, a
    // missing code or an empty body all return the full address that was passed in.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // Must match the address passed in answers(), since that is what every fallback row
        // returns.
        const QString address = QStringLiteral("https://share.localhost/share/share.html");
        QTest::newRow("code") << QByteArray(R"({"tinyUrl":"Ab3x"})") << QStringLiteral("Ab3x");
        QTest::newRow("code among other members")
            << QByteArray(R"({"id":4,"tinyUrl":"Ab3x","fullUrl":"x"})") << QStringLiteral("Ab3x");
        QTest::newRow("empty code") << QByteArray(R"({"tinyUrl":""})") << address;
        QTest::newRow("null code") << QByteArray(R"({"tinyUrl":null})") << address;
        QTest::newRow("no code") << QByteArray(R"({})") << address;
        QTest::newRow("empty body") << QByteArray() << address;
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // Every body is served as JSON, including the empty one.
        m_host.serve(tiny, "/", TestHost::Answer::json(body));
        TinyUrlRepository repository;
        QCOMPARE(
            await(repository.fetchTinyUrlOnline(QStringLiteral("https://share.localhost/share/share.html"))),
            expected);
    }

    // The code-or-nothing form tells "no code" apart from a code.
    void codeOrNothing()
    {
        // An empty code gives an empty optional rather than the address.
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":""})"));
        TinyUrlRepository repository;
        QCOMPARE(await(repository.fetchTinyUrlCodeOnline(QStringLiteral("https://a.localhost/"))),
            std::optional<QString>());
        // The same repository is reused, and the new answer replaces the earlier one.
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"q1"})"));
        QCOMPARE(await(repository.fetchTinyUrlCodeOnline(QStringLiteral("https://a.localhost/"))),
            std::optional<QString>(QStringLiteral("q1")));
    }

    // A status of 404 or 500, or a dropped connection, raises HttpError, even when the 500 answer
    // carries a valid code. A non-object, malformed JSON, a code that is not a string, or plain
    // text raises JsonFormatError.
    void failures_data()
    {
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::addColumn<QString>("errorKind");
        QTest::newRow("status 500") << TestHost::Answer::json(R"({"tinyUrl":"x"})", 500) << "http";
        QTest::newRow("status 404") << TestHost::Answer::withStatus(404) << "http";
        QTest::newRow("dropped") << TestHost::Answer::dropped() << "http";
        QTest::newRow("array") << TestHost::Answer::json("[\"x\"]") << "json";
        QTest::newRow("string") << TestHost::Answer::json("\"x\"") << "json";
        QTest::newRow("broken json") << TestHost::Answer::json("{\"tinyUrl\":") << "json";
        QTest::newRow("code of another type") << TestHost::Answer::json(R"({"tinyUrl":12})") << "json";
        QTest::newRow("plain text") << TestHost::Answer::text("abc") << "json";
    }
    void failures()
    {
        QFETCH(TestHost::Answer, answer);
        QFETCH(QString, errorKind);
        m_host.serve(tiny, "/", answer);
        TinyUrlRepository repository;
        // A value returned without an exception fails the row. The catches then check that the
        // exception type matches the row's error kind.
        try {
            const QString got = await(repository.fetchTinyUrlOnline(QStringLiteral("https://a.localhost/")));
            QFAIL(qPrintable(QStringLiteral("expected an error, got ") + got));
        } catch (const HttpError &) {
            QCOMPARE(errorKind, QStringLiteral("http"));
        } catch (const JsonFormatError &) {
            QCOMPARE(errorKind, QStringLiteral("json"));
        }
    }
};

// No GUI application is needed for these tests.
QTEST_GUILESS_MAIN(TestTinyUrl)
#include "tst_tiny_url.moc"
