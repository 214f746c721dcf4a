// The configuration source against the real HTTPS test host and real
// preferences in an INI file: version check and download, the stored
// settings, pool seeding and failover.
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "models/cdn_config.h"
#include "models/cdn_version.h"
#include "models/cdn_version_url.h"
#include "plugin_registry.h"
#include "qt/qsettings_preferences_store.h"
#include "repositories/cdn_config_data_provider.h"
#include "repositories/cdn_config_repository.h"
#include "support/await.h"
#include "support/temp_preferences.h"
#include "support/test_host.h"
#include "json/json_reader.h"

using Answer = TestHost::Answer;
Q_DECLARE_METATYPE(TestHost::Answer)

namespace {
const QString VERSION_PATH = QStringLiteral("/qvsn-cdn-r2-version.json");
const QString CONFIG_PATH = QStringLiteral("/qvsn-cdn-r2.json");
const QString POOL = QString::fromLatin1(PREF_KEY_CDN_VERSION_URL_POOL);
const QString CURRENT = QString::fromLatin1(PREF_KEY_CDN_VERSION_URL);
const QString VERSION = QString::fromLatin1(PREF_KEY_CDN_VERSION);

QVariant stored(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}
QVariant stored(const std::optional<QString> &v)
{
    return v ? QVariant(*v) : QVariant();
}
} // namespace

class TestCdnConfig : public QObject
{
    Q_OBJECT

    TestHost m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    QSettingsPreferencesStore *m_store = nullptr; // owned by the registry
    CdnConfigRepository m_repository;

    QString conf() const { return m_host.hostPort("conf.localhost"); }

    void runFetch() { await(m_repository.fetchCdnConfigOnline()); }
    void runFailover() { await(m_repository.updateCdnVersionUrls()); }

    // Every stored key and value, to show that a failing step wrote nothing.
    QMap<QString, QString> storeContents() const
    {
        QMap<QString, QString> all;
        QStringList keys { VERSION, CURRENT, POOL };
        for (const auto &s : GlobalCdnConfig::table())
            keys << QString::fromLatin1(s.prefKey);
        for (const QString &k : keys) {
            if (auto v = m_store->getString(k))
                all.insert(k, *v);
        }
        return all;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }

    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().cdnVersionUrl = conf();
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort("cdn.localhost");
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = registerTempPreferences(*m_dir);
        QVERIFY(m_store);
    }
    void cleanup()
    {
        m_store = nullptr;
        PluginRegistry::instance().unregisterPlugin("PreferencesPlugin");
    }

    // --- records -----------------------------------------------------------

    void poolTextRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("one") << QByteArray(R"([{"failedCount":0,"url":"a.example"}])");
        QTest::newRow("prefix, big count, negative count")
            << QByteArray(R"([{"failedCount":9223372036854775807,"url":"b.example/conf"},)"
                          R"({"failedCount":-1,"url":"c.example:8443/conf"}])");
        QTest::newRow("quotes, backslash and Chinese kept")
            << QByteArray("[{\"failedCount\":3,\"url\":\"q\\\"x\\\\y.example/主页\"}]");
    }
    void poolTextRoundTrips()
    {
        QFETCH(QByteArray, text);
        const QList<CdnVersionUrl> pool = parseCdnVersionUrl(QString::fromUtf8(text));
        QCOMPARE(CdnVersionUrl::toJsonList(pool), text);
    }

    void poolTextReadsMembersInAnyOrder()
    {
        const auto pool = parseCdnVersionUrl(QStringLiteral(
            R"([{"url":"a.example","failedCount":2,"extra":true},{"failedCount":0,"url":""}])"));
        QCOMPARE(pool.size(), 2);
        QCOMPARE(pool[0], (CdnVersionUrl { "a.example", 2 }));
        QCOMPARE(pool[1], (CdnVersionUrl { "", 0 }));
        QCOMPARE(pool[0].toJson(), QByteArray(R"({"failedCount":2,"url":"a.example"})"));
    }

    void badPoolText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty text") << "";
        QTest::newRow("not JSON") << "cfg-a.example";
        QTest::newRow("object") << R"({"failedCount":0,"url":"a"})";
        QTest::newRow("array of numbers") << "[1]";
        QTest::newRow("missing url") << R"([{"failedCount":0}])";
        QTest::newRow("null url") << R"([{"failedCount":0,"url":null}])";
        QTest::newRow("missing count") << R"([{"url":"a"}])";
        QTest::newRow("count as text") << R"([{"failedCount":"1","url":"a"}])";
        QTest::newRow("count with fraction") << R"([{"failedCount":1.0,"url":"a"}])";
        QTest::newRow("count beyond range") << R"([{"failedCount":9223372036854775808,"url":"a"}])";
        QTest::newRow("second element bad") << R"([{"failedCount":0,"url":"a"},{"failedCount":0,"url":1}])";
        QTest::newRow("trailing garbage") << R"([{"failedCount":0,"url":"a"}] x)";
    }
    void badPoolText()
    {
        QFETCH(QString, text);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseCdnVersionUrl(text));
    }

    void recordForms_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("version number") << QByteArray(R"({"cdnVersion":12})") << true;
        QTest::newRow("version null") << QByteArray(R"({"cdnVersion":null})") << true;
        QTest::newRow("version as text") << QByteArray(R"({"cdnVersion":"12"})") << false;
        QTest::newRow("version with exponent") << QByteArray(R"({"cdnVersion":1e3})") << false;
        QTest::newRow("version array") << QByteArray(R"([{"cdnVersion":1}])") << false;
    }
    void recordForms()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        const auto doc = json::Document::parse(text);
        if (valid)
            CdnVersion::fromJson(doc->root());
        else
            QVERIFY_THROWS_EXCEPTION(JsonFormatError, CdnVersion::fromJson(doc->root()));
    }

    void configMemberTypes()
    {
        auto doc = json::Document::parse(QByteArray(R"({"img":"i","html":null,"other":5})"));
        const CdnConfig c = CdnConfig::fromJson(doc->root());
        QCOMPARE(c.img, std::optional<QString>("i"));
        QVERIFY(!c.html && !c.audio);
        doc = json::Document::parse(QByteArray(R"({"img":5})"));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, CdnConfig::fromJson(doc->root()));
        doc = json::Document::parse(QByteArray(R"({"dtUrl":{"a":1}})"));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, CdnConfig::fromJson(doc->root()));
    }

    // --- stored settings -----------------------------------------------------

    void storedSettingsOverrideDefaults()
    {
        m_store->setString("PREF_KEY_CDN_IMAGE", "img.stored");
        m_store->setString("PREF_KEY_CDN_HTML", ""); // an empty value is a value
        m_store->setString(CURRENT, "conf.stored");
        const CdnSettings defaults = CdnSettings::defaults();
        CdnConfigDataProvider().updateglobalCdnConfigFromPref(*m_store);
        const CdnSettings &s = GlobalCdnConfig::settings();
        QCOMPARE(s.img, QStringLiteral("img.stored"));
        QCOMPARE(s.html, QString());
        QCOMPARE(s.cdnVersionUrl, QStringLiteral("conf.stored"));
        QCOMPARE(s.audio, defaults.audio);
        QCOMPARE(s.dtUrl, m_host.hostPort("cdn.localhost")); // not stored: keeps its present value
    }

    // --- version check and download -----------------------------------------

    void sameVersionAsksOnce()
    {
        m_store->setInt(VERSION, 7);
        m_store->setString("PREF_KEY_CDN_IMAGE", "img.stored");
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(R"({"cdnVersion":7})"));
        m_host.serve("conf.localhost", CONFIG_PATH, Answer::json(R"({"img":"img.remote"})"));

        runFetch();

        const auto requests = m_host.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].path, VERSION_PATH);
        QCOMPARE(GlobalCdnConfig::settings().img, QStringLiteral("img.stored"));
        QCOMPARE(m_store->getInt(VERSION), std::optional<qint64>(7));
    }

    void versionDecidesDownload_data()
    {
        QTest::addColumn<QVariant>("storedVersion");
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<QVariant>("versionAfter");
        QTest::newRow("higher") << QVariant(7) << QByteArray(R"({"cdnVersion":8})") << true << QVariant(8);
        QTest::newRow("lower") << QVariant(7) << QByteArray(R"({"cdnVersion":3})") << true << QVariant(3);
        QTest::newRow("first number")
            << QVariant() << QByteArray(R"({"cdnVersion":1})") << true << QVariant(1);
        QTest::newRow("no remote number, one stored")
            << QVariant(7) << QByteArray(R"({"other":1})") << true << QVariant(7);
        QTest::newRow("null remote number, one stored")
            << QVariant(7) << QByteArray(R"({"cdnVersion":null})") << true << QVariant(7);
        QTest::newRow("no number anywhere") << QVariant() << QByteArray("{}") << false << QVariant();
    }
    void versionDecidesDownload()
    {
        QFETCH(QVariant, storedVersion);
        QFETCH(QByteArray, versionFile);
        QFETCH(bool, downloads);
        QFETCH(QVariant, versionAfter);
        if (storedVersion.isValid())
            m_store->setInt(VERSION, storedVersion.toLongLong());
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(versionFile));
        m_host.serve("conf.localhost", CONFIG_PATH, Answer::json(R"({"img":"img.remote"})"));
        const QString defaultImg = GlobalCdnConfig::settings().img;

        runFetch();

        QCOMPARE(m_host.requestsTo("conf.localhost", CONFIG_PATH).size(), downloads ? 1 : 0);
        QCOMPARE(stored(m_store->getInt(VERSION)),
            versionAfter.isValid() ? QVariant(versionAfter.toLongLong()) : QVariant());
        QCOMPARE(GlobalCdnConfig::settings().img, downloads ? QStringLiteral("img.remote") : defaultImg);
        QCOMPARE(m_store->containsKey("PREF_KEY_CDN_IMAGE"), downloads);
    }

    void configStoresOnlyGivenMembers()
    {
        const CdnSettings defaults = CdnSettings::defaults();
        m_store->setInt(VERSION, 1);
        m_store->setString("PREF_KEY_CDN_HTML", "html.earlier");
        m_store->setString("PREF_KEY_CDN_JSON", "json.earlier");
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(R"({"cdnVersion":2})"));
        m_host.serve("conf.localhost", CONFIG_PATH,
            Answer::json(R"({"img":"img.new","html":null,"dtUrl":"","albumAudio":"media.new/album",)"
                         R"("cdnVersionUrl":"ignored.example","unknown":[1,2]})"));

        runFetch();

        // Given members are stored (an empty text too); null and missing ones
        // leave the earlier stored value or the default in force.
        QCOMPARE(m_store->getString("PREF_KEY_CDN_IMAGE"), std::optional<QString>("img.new"));
        QCOMPARE(m_store->getString("PREF_KEY_CDN_DT_URL"), std::optional<QString>(""));
        QCOMPARE(m_store->getString("PREF_KEY_CDN_ALBUM_AUDIO"), std::optional<QString>("media.new/album"));
        QCOMPARE(m_store->getString("PREF_KEY_CDN_HTML"), std::optional<QString>("html.earlier"));
        QCOMPARE(m_store->getString("PREF_KEY_CDN_JSON"), std::optional<QString>("json.earlier"));
        QVERIFY(!m_store->containsKey("PREF_KEY_CDN_AUDIO"));
        QVERIFY(!m_store->containsKey(CURRENT)); // the configuration never names its own host
        QCOMPARE(m_store->getInt(VERSION), std::optional<qint64>(2));

        // ... and they are in force at once.
        const CdnSettings &s = GlobalCdnConfig::settings();
        QCOMPARE(s.img, QStringLiteral("img.new"));
        QCOMPARE(s.dtUrl, QString());
        QCOMPARE(s.albumAudio, QStringLiteral("media.new/album"));
        QCOMPARE(s.html, QStringLiteral("html.earlier"));
        QCOMPARE(s.json, QStringLiteral("json.earlier"));
        QCOMPARE(s.audio, defaults.audio);
        QCOMPARE(s.cdnVersionUrl, conf());
    }

    void storedHostIsAsked()
    {
        // The current host comes from the store, not from what the process held.
        m_store->setString(CURRENT, m_host.hostPort("conf2.localhost") + "/conf");
        m_host.serve("conf2.localhost", "/conf" + VERSION_PATH, Answer::json(R"({"cdnVersion":5})"));
        m_host.serve("conf2.localhost", "/conf" + CONFIG_PATH, Answer::json(R"({"tinyUrl":"t.new"})"));

        runFetch();

        QCOMPARE(m_host.requestsTo("conf.localhost", VERSION_PATH).size(), 0);
        QCOMPARE(m_host.requestsTo("conf2.localhost", "/conf" + CONFIG_PATH).size(), 1);
        QCOMPARE(GlobalCdnConfig::settings().tinyUrl, QStringLiteral("t.new"));
        QCOMPARE(GlobalCdnConfig::settings().cdnVersionUrl, m_host.hostPort("conf2.localhost") + "/conf");
    }

    void emptyAnswers()
    {
        m_store->setInt(VERSION, 1);
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(""));
        runFetch();
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_store->getInt(VERSION), std::optional<qint64>(1));

        // An empty configuration file after a new number: the number stays.
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(R"({"cdnVersion":2})"));
        m_host.serve("conf.localhost", CONFIG_PATH, Answer::json(""));
        const CdnSettings before = GlobalCdnConfig::settings();
        runFetch();
        QCOMPARE(m_store->getInt(VERSION), std::optional<qint64>(2));
        QCOMPARE(GlobalCdnConfig::settings().img, before.img);
        QVERIFY(!m_store->containsKey("PREF_KEY_CDN_IMAGE"));
    }

    void badAnswers_data()
    {
        QTest::addColumn<bool>("inConfig"); // false: the version file fails
        QTest::addColumn<Answer>("answer");
        const auto rows = [](const char *file, bool inConfig) {
            const auto name = [file](const char *what) { return QByteArray(file) + ": " + what; };
            QTest::newRow(name("status 500").constData()) << inConfig << Answer::withStatus(500);
            QTest::newRow(name("status 404").constData()) << inConfig << Answer::withStatus(404);
            QTest::newRow(name("HTML page").constData())
                << inConfig << Answer::text("<html>busy</html>", "text/html");
            QTest::newRow(name("JSON as plain text").constData())
                << inConfig << Answer::text(R"({"cdnVersion":9,"img":"x"})", "text/plain");
            QTest::newRow(name("invalid JSON, JSON type").constData())
                << inConfig << Answer::json("{\"cdnVersion\":");
            QTest::newRow(name("array").constData()) << inConfig << Answer::json("[]");
            QTest::newRow(name("dropped connection").constData()) << inConfig << Answer::dropped();
        };
        rows("version", false);
        rows("config", true);
        QTest::newRow("version: number as text") << false << Answer::json(R"({"cdnVersion":"9"})");
        QTest::newRow("version: number with fraction") << false << Answer::json(R"({"cdnVersion":9.5})");
        QTest::newRow("config: member not text") << true << Answer::json(R"({"img":"x","html":1})");
    }
    void badAnswers()
    {
        QFETCH(bool, inConfig);
        QFETCH(Answer, answer);
        m_store->setInt(VERSION, 1);
        m_store->setString("PREF_KEY_CDN_IMAGE", "img.earlier");
        if (inConfig) {
            m_host.serve("conf.localhost", VERSION_PATH, Answer::json(R"({"cdnVersion":9})"));
            m_host.serve("conf.localhost", CONFIG_PATH, answer);
        } else {
            m_host.serve("conf.localhost", VERSION_PATH, answer);
        }

        QVERIFY_THROWS_EXCEPTION(std::exception, runFetch());

        // The new number is stored before the download; nothing else changes.
        QCOMPARE(m_store->getInt(VERSION), std::optional<qint64>(inConfig ? 9 : 1));
        QCOMPARE(m_store->getString("PREF_KEY_CDN_IMAGE"), std::optional<QString>("img.earlier"));
        QCOMPARE(GlobalCdnConfig::settings().img, QStringLiteral("img.earlier"));
        QVERIFY(!m_store->containsKey(CURRENT));
    }

    void missingStoreIsAnError()
    {
        PluginRegistry::instance().unregisterPlugin("PreferencesPlugin");
        m_store = nullptr;
        QVERIFY_THROWS_EXCEPTION(std::exception, runFetch());
        QVERIFY_THROWS_EXCEPTION(std::exception, runFailover());
        QVERIFY(m_host.requests().isEmpty());
    }

    // --- pool seeding --------------------------------------------------------

    void seedWritesDeploymentPool()
    {
        await(m_repository.seedCdnVersionUrlPool());
        const auto text = m_store->getString(POOL);
        QVERIFY(text);
        const QList<CdnVersionUrl> pool = parseCdnVersionUrl(*text);
        QCOMPARE(pool.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QByteArray name = "pool" + QByteArray::number(i + 1);
            QCOMPARE(pool[i], (CdnVersionUrl { Deployment::value(name.constData()), 0 }));
        }
        QVERIFY(text->startsWith(R"([{"failedCount":0,"url":")" + Deployment::value("pool1") + R"("},{)"));
        QVERIFY(!m_store->containsKey(CURRENT));
    }

    void seedKeepsStoredPool_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::newRow("empty array") << "[]";
        QTest::newRow("charged pool") << R"([{"failedCount":4,"url":"a.example"}])";
        QTest::newRow("not even JSON") << "garbage";
    }
    void seedKeepsStoredPool()
    {
        QFETCH(QString, pool);
        m_store->setString(POOL, pool);
        await(m_repository.seedCdnVersionUrlPool());
        QCOMPARE(m_store->getString(POOL), std::optional<QString>(pool));
    }

    // --- failover -------------------------------------------------------------

    void failover_data()
    {
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QString>("poolAfter");
        QTest::addColumn<QVariant>("currentAfter");

        const auto pool = [](std::initializer_list<std::pair<const char *, int>> entries) {
            QList<CdnVersionUrl> list;
            for (const auto &[url, count] : entries)
                list.append(CdnVersionUrl { url, count });
            return QString::fromUtf8(CdnVersionUrl::toJsonList(list));
        };

        QTest::newRow("no current host: nothing charged, entry 1 chosen")
            << pool({ { "a", 0 }, { "b", 0 }, { "c", 0 } }) << QVariant()
            << pool({ { "a", 0 }, { "b", 0 }, { "c", 0 } }) << QVariant("a");
        QTest::newRow("no current host: fewest failures chosen")
            << pool({ { "a", 2 }, { "b", 1 }, { "c", 0 } }) << QVariant()
            << pool({ { "a", 2 }, { "b", 1 }, { "c", 0 } }) << QVariant("c");
        QTest::newRow("current host not in the pool")
            << pool({ { "a", 2 }, { "b", 1 }, { "c", 1 } }) << QVariant("elsewhere")
            << pool({ { "a", 2 }, { "b", 1 }, { "c", 1 } }) << QVariant("b");
        QTest::newRow("current entry charged, next chosen")
            << pool({ { "a", 0 }, { "b", 0 }, { "c", 0 } }) << QVariant("a")
            << pool({ { "a", 1 }, { "b", 0 }, { "c", 0 } }) << QVariant("b");
        QTest::newRow("equal lowest counts: earlier wins")
            << pool({ { "a", 3 }, { "b", 1 }, { "c", 0 }, { "d", 0 } }) << QVariant("b")
            << pool({ { "a", 3 }, { "b", 2 }, { "c", 0 }, { "d", 0 } }) << QVariant("c");
        QTest::newRow("earlier entry with fewer failures wins after a charge")
            << pool({ { "a", 1 }, { "b", 0 }, { "c", 1 } }) << QVariant("b")
            << pool({ { "a", 1 }, { "b", 1 }, { "c", 1 } }) << QVariant("a");
        QTest::newRow("a duplicated current host is charged twice")
            << pool({ { "a", 0 }, { "b", 5 }, { "a", 0 } }) << QVariant("a")
            << pool({ { "a", 1 }, { "b", 5 }, { "a", 1 } }) << QVariant("b");
        QTest::newRow("exact text only: a prefix is another host")
            << pool({ { "a/conf", 0 }, { "a", 0 } }) << QVariant("a") << pool({ { "a/conf", 0 }, { "a", 1 } })
            << QVariant("a/conf");
        QTest::newRow("only entry is current: charged, current kept")
            << pool({ { "a", 0 } }) << QVariant("a") << pool({ { "a", 1 } }) << QVariant("a");
        QTest::newRow("count at the top stays there")
            << R"([{"failedCount":9223372036854775807,"url":"a"},{"failedCount":0,"url":"b"}])"
            << QVariant("a")
            << R"([{"failedCount":9223372036854775807,"url":"a"},{"failedCount":0,"url":"b"}])"
            << QVariant("b");
        QTest::newRow("empty pool written back, current unchanged")
            << "[]" << QVariant("a") << "[]" << QVariant("a");
        QTest::newRow("empty pool, no current host") << "[]" << QVariant() << "[]" << QVariant();
        QTest::newRow("pool written back compact and in order")
            << R"([ {"url":"a","failedCount":1}, {"url":"b","failedCount":0} ])" << QVariant("b")
            << pool({ { "a", 1 }, { "b", 1 } }) << QVariant("a");
    }
    void failover()
    {
        QFETCH(QString, pool);
        QFETCH(QVariant, current);
        QFETCH(QString, poolAfter);
        QFETCH(QVariant, currentAfter);
        m_store->setString(POOL, pool);
        if (current.isValid())
            m_store->setString(CURRENT, current.toString());
        const QString inForce = GlobalCdnConfig::settings().cdnVersionUrl;

        runFailover();

        QCOMPARE(m_store->getString(POOL), std::optional<QString>(poolAfter));
        QCOMPARE(stored(m_store->getString(CURRENT)), currentAfter);
        // The new host takes effect at the next start only.
        QCOMPARE(GlobalCdnConfig::settings().cdnVersionUrl, inForce);
        QVERIFY(m_host.requests().isEmpty());
    }

    void failoverWithoutValidPool_data()
    {
        QTest::addColumn<QVariant>("pool");
        QTest::newRow("no pool stored") << QVariant();
        QTest::newRow("empty text") << QVariant("");
        QTest::newRow("not JSON") << QVariant("a.example,b.example");
        QTest::newRow("object") << QVariant(R"({"failedCount":0,"url":"a"})");
        QTest::newRow("bad entry after good ones")
            << QVariant(R"([{"failedCount":0,"url":"a"},{"failedCount":"x","url":"b"}])");
    }
    void failoverWithoutValidPool()
    {
        QFETCH(QVariant, pool);
        if (pool.isValid())
            m_store->setString(POOL, pool.toString());
        m_store->setString(CURRENT, "a");
        const auto before = storeContents();

        QVERIFY_THROWS_EXCEPTION(std::exception, runFailover());

        QCOMPARE(storeContents(), before);
    }

    void poolIsTriedInOrderThenByFailures()
    {
        // A fresh installation whose every start fails.
        m_store->setString(POOL,
            R"([{"failedCount":0,"url":"a"},{"failedCount":0,"url":"b"},)"
            R"({"failedCount":0,"url":"c"}])");
        QStringList chosen;
        for (int i = 0; i < 7; ++i) {
            runFailover();
            chosen << *m_store->getString(CURRENT);
        }
        QCOMPARE(chosen, QStringList({ "a", "b", "c", "a", "b", "c", "a" }));
        QCOMPARE(*m_store->getString(POOL),
            QStringLiteral(R"([{"failedCount":2,"url":"a"},{"failedCount":2,"url":"b"},)"
                           R"({"failedCount":2,"url":"c"}])"));
    }
};

QTEST_GUILESS_MAIN(TestCdnConfig)
#include "tst_cdn_config.moc"
