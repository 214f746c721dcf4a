// The usage-mark processor end to end: the app-opened sequence (pool seeding,
// configuration refresh, mark, failover on any failure) and the episode and
// share marks, against the real HTTPS test host and real preferences.
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "blocs/abp_mark_bloc.h"
#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "models/cdn_version_url.h"
#include "plugin_registry.h"
#include "qt/qsettings_preferences_store.h"
#include "repositories/cdn_config_data_provider.h"
#include "support/temp_preferences.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using Answer = TestHost::Answer;
// Registered so Answer can be a column type in the data-driven rows and be read back with QFETCH.
Q_DECLARE_METATYPE(TestHost::Answer)

namespace {
// Paths on the configuration host: the version file is asked first and the configuration file
// after it, as appOpenedRefreshesThenMarks checks.
const QString VERSION_PATH = QStringLiteral("/qvsn-cdn-r2-version.json");
const QString CONFIG_PATH = QStringLiteral("/qvsn-cdn-r2.json");
// Mark endpoints on the count host; each event kind posts to its own path, as marks_data pairs
// them.
const QString OPENED_PATH = QStringLiteral("/api/app/app/mark-app-opened");
const QString SHARED_PATH = QStringLiteral("/api/app/app/mark-app-shared");
const QString PLAYED_PATH = QStringLiteral("/api/app/song/mark-song-played");
const QString SONG_SHARED_PATH = QStringLiteral("/api/app/song/mark-song-shared");
const QString DOWNLOADED_PATH = QStringLiteral("/api/app/song/mark-song-downloaded");
// Preference keys for the stored host pool, a JSON list of hosts with failure counts, and for the
// host currently in use.
const QString POOL = QString::fromLatin1(PREF_KEY_CDN_VERSION_URL_POOL);
const QString CURRENT = QString::fromLatin1(PREF_KEY_CDN_VERSION_URL);

// Turns a state into the short name a Run records; the variant's index picks the entry, so the
// array must list the names in the order of AbpMarkState's alternatives.
QString stateName(const AbpMarkState &s)
{
    static const char *const names[] = { "Empty", "Loading", "Loaded", "Error" };
    return QString::fromLatin1(names[s.index()]);
}

// Every id is set and the artist name holds non-ASCII text and double quotes, so the body checks
// escaping; the expected body's sermonTitle carries that artist name, not the title.
Song fullSong()
{
    Song s;
    s.id = 4711;
    s.title = QStringLiteral("第一讲");
    s.albumId = 3001;
    s.artistId = 12;
    s.artistName = QStringLiteral("晨曦 \"灵粮\"");
    s.path = QStringLiteral("https://media.localhost/a.mp3");
    return s;
}

// Members in the service's order; the name is raw UTF-8 with its quotes escaped.
const QByteArray FULL_SONG_BODY = QStringLiteral("{\"appType\":6,\"songId\":4711,\"albumId\":3001,"
                                                 "\"artistId\":12,\"sermonTitle\":\"晨曦 \\\"灵粮\\\"\"}")
                                      .toUtf8();

// Only id, title and path are set, so albumId, artistId and sermonTitle are expected to go out as
// null.
Song bareSong()
{
    Song s;
    s.id = 5;
    s.title = QStringLiteral("no album, no programme");
    s.path = QStringLiteral("https://media.localhost/b.mp3");
    return s;
}
} // namespace

// Registered for the event column of marks_data.
Q_DECLARE_METATYPE(AbpMarkEvent)

class TestAbpMarkBloc : public QObject
{
    Q_OBJECT

    TestHost m_host;
    // A new temporary directory per test, so every test starts from empty preferences.
    std::unique_ptr<QTemporaryDir> m_dir;
    QSettingsPreferencesStore *m_store = nullptr; // owned by the registry

    // Host name joined with the test host's port, the form the processor must address.
    QString hp(const char *name) const { return m_host.hostPort(QString::fromLatin1(name)); }
    // The count host the tests expect marks to reach while dtUrl is cdn.localhost; once dtUrl
    // becomes dt.localhost they expect count.dt.localhost instead.
    QString countHost() const { return QStringLiteral("count.cdn.localhost"); }

    // Three configuration hosts of the test host, conf.localhost current.
    void storePool(int currentCount = 0)
    {
        // currentCount seeds conf.localhost's failure count; anyFailureChargesCurrentHost stores 2
        // and expects 3 after one failure, while the other entries start at 0.
        m_store->setString(POOL,
            QString::fromUtf8(CdnVersionUrl::toJsonList({ { hp("conf.localhost"), currentCount },
                { hp("conf2.localhost"), 0 }, { hp("conf3.localhost"), 0 } })));
        m_store->setString(CURRENT, hp("conf.localhost"));
    }

    // What a send leaves behind: the state names in announcement order, and a weak handle that
    // expires once the processor is gone.
    struct Run
    {
        QStringList states;
        std::weak_ptr<AbpMarkBloc> bloc;
    };

    // Sends the events to a new processor and drops it: a running handler
    // keeps its processor alive, so the processor is gone exactly when every
    // handler has finished.
    std::unique_ptr<Run> send(const QList<AbpMarkEvent> &events)
    {
        auto run = std::make_unique<Run>();
        auto bloc = AbpMarkBloc::create();
        // The listener captures the raw Run pointer; the Run lives on the heap, so the pointer
        // stays valid after the unique_ptr is returned.
        Run *r = run.get();
        bloc->listen(this, [r](const AbpMarkState &s) { r->states << stateName(s); });
        // Only a weak reference is kept, so when the local shared pointer goes out of scope at
        // return, the running handlers are the only holders left.
        run->bloc = bloc;
        for (const AbpMarkEvent &e : events)
            bloc->add(e);
        return run;
    }
    static bool finished(const Run &run) { return run.bloc.expired(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }

    // Each test starts from default configuration with the version URL and the domain pointed at
    // the test host, no served answers, no recorded requests and a new preferences store.
    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().cdnVersionUrl = hp("conf.localhost");
        GlobalCdnConfig::settings().dtUrl = hp("cdn.localhost");
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = registerTempPreferences(*m_dir);
        QVERIFY(m_store);
    }
    void cleanup()
    {
        m_store = nullptr;
        // Unregistering drops the store, so the next init registers a fresh one over its own
        // directory.
        PluginRegistry::instance().unregisterPlugin("PreferencesPlugin");
    }

    // Stored version 1 against served version 2 makes the processor fetch the configuration, whose
    // dtUrl moves the domain to dt.localhost before the mark is posted.
    void appOpenedRefreshesThenMarks()
    {
        storePool();
        m_store->setInt(PREF_KEY_CDN_VERSION, 1);
        m_host.serve("conf.localhost", VERSION_PATH, Answer::json(R"({"cdnVersion":2})"));
        // The new domain is in force for the mark that follows.
        m_host.serve("conf.localhost", CONFIG_PATH,
            Answer::json(
                QStringLiteral(R"({"dtUrl":"%1","img":"img.new"})").arg(hp("dt.localhost")).toUtf8()));
        m_host.serve("count.dt.localhost", OPENED_PATH, Answer::json(R"({"success":true})"));

        auto run = send({ MarkAppOpened {} });
        // Waits up to 20 s for the processor to be released, which happens only once its handler
        // has finished.
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);

        QCOMPARE(run->states, QStringList({ "Loading", "Loaded" }));
        const auto marks = m_host.requestsTo("count.dt.localhost", OPENED_PATH);
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].method, QByteArray("POST"));
        // The app-opened body carries only appType.
        QCOMPARE(marks[0].body, QByteArray(R"({"appType":6})"));
        QVERIFY(marks[0].header("content-type").startsWith("application/json"));
        // Nothing reaches the count host of the old domain.
        QCOMPARE(m_host.requestsTo(countHost(), OPENED_PATH).size(), 0);
        // The order of the sequence: version, configuration, mark.
        const auto all = m_host.requests();
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0].path, VERSION_PATH);
        QCOMPARE(all[1].path, CONFIG_PATH);
        QCOMPARE(all[2].path, OPENED_PATH);
        // The configuration's img value was applied to the global settings.
        QCOMPARE(GlobalCdnConfig::settings().img, QStringLiteral("img.new"));
        QCOMPARE(m_store->getString(CURRENT), std::optional<QString>(hp("conf.localhost"))); // no failover
    }

    // With no pool stored, a failed version request seeds the pool with seven entries, none
    // charged, and makes the deployment's pool1 entry current.
    void freshInstallationSeedsAndFailsOverToFirstEntry()
    {
        // Nothing stored: the built-in host is asked; it fails.
        m_host.serve("conf.localhost", VERSION_PATH, Answer::withStatus(503));

        auto run = send({ MarkAppOpened {} });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);

        QCOMPARE(run->states, QStringList({ "Loading", "Error" }));
        // The failure comes before the mark, so no mark is posted.
        QCOMPARE(m_host.requestsTo(countHost(), OPENED_PATH).size(), 0);
        const QList<CdnVersionUrl> pool = parseCdnVersionUrl(*m_store->getString(POOL));
        QCOMPARE(pool.size(), 7);
        for (const CdnVersionUrl &entry : pool)
            QCOMPARE(entry.failedCount, 0);
        QCOMPARE(m_store->getString(CURRENT), std::optional<QString>(Deployment::value("pool1")));
        // Takes effect at the next start, not now.
        QCOMPARE(GlobalCdnConfig::settings().cdnVersionUrl, hp("conf.localhost"));
    }

    // Each row breaks one step of the app-opened sequence; marksSent is 0 when the version or
    // configuration step fails, so the mark is never posted, and 1 when only the count service
    // fails.
    void anyFailureChargesCurrentHost_data()
    {
        QTest::addColumn<Answer>("version");
        QTest::addColumn<Answer>("config");
        QTest::addColumn<Answer>("count");
        QTest::addColumn<int>("marksSent");

        const Answer newVersion = Answer::json(R"({"cdnVersion":2})");
        const Answer config = Answer::json(R"({"img":"img.new"})");
        const Answer counted = Answer::json(R"({"success":true})");
        QTest::newRow("version: status 500") << Answer::withStatus(500) << config << counted << 0;
        QTest::newRow("version: HTML page")
            << Answer::text("<html>maintenance</html>", "text/html") << config << counted << 0;
        QTest::newRow("version: invalid JSON, JSON type")
            << Answer::json("{cdnVersion: 2}") << config << counted << 0;
        QTest::newRow("version: dropped connection") << Answer::dropped() << config << counted << 0;
        QTest::newRow("config: status 500") << newVersion << Answer::withStatus(500) << counted << 0;
        QTest::newRow("config: HTML page")
            << newVersion << Answer::text("<html/>", "text/html") << counted << 0;
        QTest::newRow("config: invalid JSON, JSON type")
            << newVersion << Answer::json("{\"img\":") << counted << 0;
        QTest::newRow("config: dropped connection") << newVersion << Answer::dropped() << counted << 0;
        // The configuration host works; the count service does not.
        QTest::newRow("count: status 500") << newVersion << config << Answer::withStatus(500) << 1;
        QTest::newRow("count: dropped connection") << newVersion << config << Answer::dropped() << 1;
    }
    // Whichever step fails, conf.localhost's failure count goes from 2 to 3, the other entries
    // stay at 0 and conf2.localhost becomes current.
    void anyFailureChargesCurrentHost()
    {
        QFETCH(Answer, version);
        QFETCH(Answer, config);
        QFETCH(Answer, count);
        QFETCH(int, marksSent);
        storePool(2);
        m_store->setInt(PREF_KEY_CDN_VERSION, 1);
        m_host.serve("conf.localhost", VERSION_PATH, version);
        m_host.serve("conf.localhost", CONFIG_PATH, config);
        m_host.serve(countHost(), OPENED_PATH, count);

        auto run = send({ MarkAppOpened {} });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);

        QCOMPARE(run->states, QStringList({ "Loading", "Error" }));
        QCOMPARE(m_host.requestsTo(countHost(), OPENED_PATH).size(), marksSent);
        const QList<CdnVersionUrl> pool = parseCdnVersionUrl(*m_store->getString(POOL));
        QCOMPARE(pool,
            QList<CdnVersionUrl>(
                { { hp("conf.localhost"), 3 }, { hp("conf2.localhost"), 0 }, { hp("conf3.localhost"), 0 } }));
        QCOMPARE(m_store->getString(CURRENT), std::optional<QString>(hp("conf2.localhost")));
    }

    // Four starts with the count service always answering 502: each failure charges the current
    // host and moves to the next, wrapping after conf3.localhost, so conf.localhost is charged
    // twice and the other two once each.
    void everyStartWithoutCountServiceMovesOn()
    {
        storePool();
        for (const char *name : { "conf.localhost", "conf2.localhost", "conf3.localhost" }) {
            m_host.serve(name, VERSION_PATH, Answer::json(R"({"cdnVersion":1})"));
            m_host.serve(name, CONFIG_PATH, Answer::json("{}"));
        }
        m_host.serve(countHost(), OPENED_PATH, Answer::withStatus(502));

        QStringList asked;
        for (int start = 0; start < 4; ++start) {
            // Cleared per start so the first recorded request is the configuration host that start
            // asked.
            m_host.clearRequests();
            auto run = send({ MarkAppOpened {} });
            QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);
            QCOMPARE(run->states, QStringList({ "Loading", "Error" }));
            asked << m_host.requests().first().host;
        }
        QCOMPARE(
            asked, QStringList({ "conf.localhost", "conf2.localhost", "conf3.localhost", "conf.localhost" }));
        const QList<CdnVersionUrl> pool = parseCdnVersionUrl(*m_store->getString(POOL));
        QCOMPARE(pool[0].failedCount, 2);
        QCOMPARE(pool[1].failedCount, 1);
        QCOMPARE(pool[2].failedCount, 1);
    }

    // An unparseable pool makes the failover itself fail; the processor then announces no Error,
    // and both preferences keep their values.
    void failingFailoverEmitsNoError()
    {
        m_store->setString(POOL, "not a pool");
        m_store->setString(CURRENT, hp("conf.localhost"));
        m_host.serve("conf.localhost", VERSION_PATH, Answer::withStatus(500));

        auto run = send({ MarkAppOpened {} });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);

        QCOMPARE(run->states, QStringList({ "Loading" }));
        QCOMPARE(m_store->getString(POOL), std::optional<QString>("not a pool"));
        QCOMPARE(m_store->getString(CURRENT), std::optional<QString>(hp("conf.localhost")));
    }

    // Each row pairs an event with the path it posts to and the exact body expected; the bareSong
    // rows expect nulls for the unset ids and name.
    void marks_data()
    {
        QTest::addColumn<AbpMarkEvent>("event");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("app shared") << AbpMarkEvent(MarkAppShared {}) << SHARED_PATH
                                    << QByteArray(R"({"appType":6})");
        QTest::newRow("song played") << AbpMarkEvent(MarkSongPlayed { fullSong() }) << PLAYED_PATH
                                     << FULL_SONG_BODY;
        QTest::newRow("song played without ids")
            << AbpMarkEvent(MarkSongPlayed { bareSong() }) << PLAYED_PATH
            << QByteArray(R"({"appType":6,"songId":5,"albumId":null,"artistId":null,"sermonTitle":null})");
        QTest::newRow("song shared without ids")
            << AbpMarkEvent(MarkSongShared { bareSong() }) << SONG_SHARED_PATH
            << QByteArray(R"({"appType":6,"songId":5,"albumId":null,"artistId":null,"sermonTitle":null})");
        QTest::newRow("song downloaded")
            << AbpMarkEvent(MarkSongDownloaded { fullSong() }) << DOWNLOADED_PATH << FULL_SONG_BODY;
    }
    void marks()
    {
        QFETCH(AbpMarkEvent, event);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // Only the count host is served; these marks send exactly one request, with no version or
        // configuration step.
        m_host.serve(countHost(), path, Answer::json(R"({"success":true})"));

        auto run = send({ event });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);

        QCOMPARE(run->states, QStringList({ "Loading", "Loaded" }));
        const auto requests = m_host.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].host, countHost());
        QCOMPARE(requests[0].path, path);
        QCOMPARE(requests[0].method, QByteArray("POST"));
        QCOMPARE(requests[0].body, body);
        QVERIFY(requests[0].header("content-type").startsWith("application/json"));

        // A failed mark is an error state and nothing else: no failover, no retry.
        storePool();
        // Snapshot taken after storing a pool, so any failover on the failed mark would show as a
        // change.
        const auto poolBefore = m_store->getString(POOL);
        m_host.clearRequests();
        m_host.serve(countHost(), path, Answer::withStatus(500));
        // Reassigning drops the first Run, whose processor has already expired.
        run = send({ event });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);
        QCOMPARE(run->states, QStringList({ "Loading", "Error" }));
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_store->getString(POOL), poolBefore);
        QCOMPARE(m_store->getString(CURRENT), std::optional<QString>(hp("conf.localhost")));
    }

    // A share mark triggers no refresh, so the domain set just before sending decides the host:
    // count.dt.localhost.
    void markGoesToDomainInForceWhenSent()
    {
        GlobalCdnConfig::settings().dtUrl = hp("dt.localhost");
        m_host.serve("count.dt.localhost", SHARED_PATH, Answer::json("{}"));
        auto run = send({ MarkAppShared {} });
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);
        QCOMPARE(run->states, QStringList({ "Loading", "Loaded" }));
        QCOMPARE(m_host.requestsTo("count.dt.localhost", SHARED_PATH).size(), 1);
    }

    void handlersDoNotWaitForOneAnother()
    {
        // The first mark's answer is held back; the second one's handler has
        // started and finished meanwhile.
        Answer slow = Answer::json("{}");
        // Delayed 3 s so the share mark's 500 answer arrives first.
        slow.delay = 3s;
        m_host.serve(countHost(), PLAYED_PATH, slow);
        m_host.serve(countHost(), SHARED_PATH, Answer::withStatus(500));

        auto run = send({ MarkSongPlayed { fullSong() }, MarkAppShared {} });
        // Both Loading states are announced synchronously by add, before any answer.
        QCOMPARE(run->states, QStringList({ "Loading", "Loading" })); // both started at once
        // The third state is the share mark's Error, announced while the played mark still waits.
        QTRY_COMPARE(run->states.size(), 3);
        QCOMPARE(run->states.last(), QStringLiteral("Error"));
        QTRY_VERIFY_WITH_TIMEOUT(finished(*run), 20000);
        // The played mark's Loaded comes last, once its delayed answer arrives.
        QCOMPARE(run->states, QStringList({ "Loading", "Loading", "Error", "Loaded" }));
    }
};

// Runs the test object with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestAbpMarkBloc)
#include "tst_abp_mark_bloc.moc"
