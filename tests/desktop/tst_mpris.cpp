// The desktop media controls on a private session bus of the suite's own,
// called over the bus from a client connection of the test, in front of the
// real play queue with a fake audio player (the plug-in seam) and the real
// usage-mark processor.
//
// The suite starts its own dbus-daemon before anything can reach for a bus;
// one case runs the suite's binary again with no bus at all.
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../providers/fake_audio_player.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "desktop/mpris_service.h"
#include "desktop/playback_commands.h"
#include "providers/song_model.h"
#include "screens/player/player.h"
#include "support/await.h"
#include "support/records.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {

// Tests the desktop media-control service by driving it over D-Bus and checking what it reports
// and announces. main either runs runWithoutBus, when the environment variable named by
// kNoBusChild is set, or starts PrivateSessionBus and then the QtTest suite. Each test gets a
// fresh SongModel, AbpMarkBloc, hidden window and MprisService from init(), and cleanup() tears
// them down. Tests reach the service only through call() and property() on a separate client
// connection, and BusRecorder collects its signals. settle() works as a barrier between a change
// and the check of what it announced. Data-driven cases pass a Setup function that puts the
// fixture into the state under test.
const char *const kNoBusChild = "LUMORA_MPRIS_NO_BUS_CHILD";
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kClient = QStringLiteral("mpris-test-client");

using records::album;
using records::programme;

// Builds a programme episode from records::song with the given id and a fixed artist name, so
// every expected metadata map below can carry an artist entry.
Song episode(qint64 id)
{
    return records::with(records::song(id, QStringLiteral("第%1讲").arg(id)),
        [](Song &s) { s.artistName = QStringLiteral("王牧师"); });
}

// Property maps arrive from the bus as a QDBusArgument that must be demarshalled with qdbus_cast;
// a value that is already a plain map falls through to toMap().
QVariantMap demarshalMap(const QVariant &v)
{
    if (v.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
    return v.toMap();
}

// Wraps a path so it marshals with the D-Bus object-path type rather than as a string, which is
// how mpris:trackid must compare.
QVariant objectPath(const QString &path)
{
    return QVariant::fromValue(QDBusObjectPath(path));
}

// A dbus-daemon for this run alone; it ends with the suite (or with the
// suite's process, should that die first).
class PrivateSessionBus
{
public:
    // Forks a dbus-daemon whose stdout is a pipe, reads the first line it prints as the bus
    // address, and exports it for every later bus connection in this process. It returns false if
    // the pipe, the fork or the exec fails, because each of these leaves the address empty.
    bool start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        m_pid = fork();
        if (m_pid == 0) {
            // The daemon gets SIGTERM when the suite's process dies, so a crashed run leaves no
            // daemon behind.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address",
                static_cast<char *>(nullptr));
            // Reached only if exec failed; the closed pipe then gives the parent an empty address.
            _exit(127);
        }
        close(fds[1]);
        std::string address;
        char c = 0;
        // A failed fork leaves m_pid at -1 and skips the read. Reading stops at the newline,
        // before the daemon's next output, or at end of file.
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            address += c;
        close(fds[0]);
        if (address.empty())
            return false;
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        return true;
    }
    // Stops the daemon and reaps it so no zombie outlives the suite; nothing is done if it never
    // started.
    ~PrivateSessionBus()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

private:
    // -1 until a fork succeeds; 0 only ever exists in the child, which never returns from start().
    pid_t m_pid = -1;
};

} // namespace

// What the service sends out, as the client receives it.
class BusRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QVariantMap> changes; // PropertiesChanged of the player interface
    QList<qint64> seeks; // Seeked, in microseconds

    void clear()
    {
        changes.clear();
        seeks.clear();
    }

public Q_SLOTS:
    void propertiesChanged(const QDBusMessage &message)
    {
        const QVariantList args = message.arguments();
        // Argument 0 of PropertiesChanged names the interface; changes on the root interface are
        // dropped, so `changes` holds only player-interface maps.
        if (args.value(0).toString() == MprisService::playerInterface)
            changes << demarshalMap(args.value(1));
    }
    // The Seeked signal's single argument is the new position in microseconds.
    void seeked(const QDBusMessage &message) { seeks << message.arguments().value(0).toLongLong(); }
};

class TestMpris;
using Setup = std::function<void(TestMpris &)>;
// Lets a std::function travel through QTest data columns; each row's Setup puts the fixture into
// the state under test.
Q_DECLARE_METATYPE(Setup)

class TestMpris : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Starts as an unconnected placeholder and is replaced in initTestCase by a named connection
    // to the private bus.
    QDBusConnection m_client { QString() };
    BusRecorder m_recorder;
    QList<Song> m_songs;
    std::shared_ptr<SongModel> m_model;
    std::shared_ptr<AbpMarkBloc> m_bloc;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QWidget> m_window;
    MprisService *m_service = nullptr;
    // Counts AbpMarkLoading states seen by the listener, so each play that sends a usage mark adds
    // one.
    int m_marks = 0;

    // Valid only because FakeAudioPlayerPlugin::install() runs before any model creates its
    // player; otherwise the cast yields null.
    FakeAudioPlayer *player() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Queue of three from a programme, the given entry current.
    void fillQueue(qint64 index = 0)
    {
        // Songs go in before the index and the artist, so the index refers to the new queue.
        m_model->setSongs(m_songs);
        m_model->setCurrentIndex(index);
        m_model->setCurrentArtist(programme());
    }
    // Awaiting play() means the model is playing before the fake reports a length. With nullopt no
    // duration is emitted, so the length stays unknown and CanSeek stays false.
    void startPlaying(qint64 index, std::optional<ms> length = 120s)
    {
        fillQueue(index);
        await(m_model->play(m_songs[index]));
        if (length)
            Q_EMIT player()->durationChanged(*length);
    }

    // A call over the bus from the client; the service answers from this
    // thread, so the wait runs the event loop.
    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            m_service->serviceName(), MprisService::objectPath, interface, method);
        message.setArguments(args);
        // The call is asynchronous because the service answers on this same thread; a blocking
        // call would wait on an event loop that nothing runs.
        QDBusPendingCall pending = m_client.asyncCall(message, 10000);
        QElapsedTimer timer;
        timer.start();
        // The 15 s bound outlasts the 10 s call timeout, so a silent service ends as a timeout
        // error reply rather than a hang.
        while (!pending.isFinished() && timer.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Signals that came in before the reply are delivered by now.
        QCoreApplication::processEvents();
        return pending.reply();
    }
    QVariant property(const QString &name, const QString &interface = MprisService::playerInterface)
    {
        const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), { interface, name });
        // An error reply gives an invalid QVariant, so the QCOMPARE that follows fails with the
        // warning in the log.
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qWarning() << "Get" << name << "failed:" << reply.errorMessage();
            return {};
        }
        // Get wraps its answer in a D-Bus variant, which is unwrapped to the bare value here.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    QVariantMap metadata() { return demarshalMap(property(QStringLiteral("Metadata"))); }
    // Everything the service has sent up to now has reached the recorder:
    // its announcements go out on the next turn, and a reply it sends after
    // that follows them on the same connection.
    void settle()
    {
        // The short wait lets the service flush the changes batched for this turn; the Get
        // afterwards is the round trip that orders them before its reply.
        QTest::qWait(10);
        property(QStringLiteral("PlaybackStatus"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The default session connection must reach the private daemon, since main exported its
        // address before QApplication existed.
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // A second, named connection makes calls and signals travel through the daemon and be
        // marshalled as they would be for an outside client.
        m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kClient);
        QVERIFY(m_client.isConnected());
        // An empty service name matches any sender, so signals are caught whichever bus name the
        // service ends up holding.
        QVERIFY(m_client.connect(QString(), MprisService::objectPath, kProperties,
            QStringLiteral("PropertiesChanged"), &m_recorder, SLOT(propertiesChanged(QDBusMessage))));
        QVERIFY(m_client.connect(QString(), MprisService::objectPath, MprisService::playerInterface,
            QStringLiteral("Seeked"), &m_recorder, SLOT(seeked(QDBusMessage))));

        QVERIFY(m_host.start());
        // The usage-mark endpoint answers with an empty JSON object, so marks sent while playing
        // complete without reaching a real host.
        m_host.serve(QStringLiteral("count.cdn.localhost"), QStringLiteral("/api/app/song/mark-song-played"),
            TestHost::Answer::json("{}"));
        FakeAudioPlayerPlugin::install();
        // The three entries at indices 0, 1 and 2 that the tables below refer to by position.
        m_songs = { episode(11), episode(12), episode(13) };
    }

    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().img = QStringLiteral("img.test");
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));

        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
        m_bloc = AbpMarkBloc::create();
        m_model->setAbpMarkBloc(m_bloc);
        m_context = std::make_unique<QObject>();
        m_marks = 0;
        // The subscription belongs to m_context, so resetting it in cleanup ends the listener
        // before the bloc closes.
        m_bloc->listen(m_context.get(), [this](const AbpMarkState &s) {
            if (std::holds_alternative<AbpMarkLoading>(s))
                ++m_marks;
        });
        m_window = std::make_unique<QWidget>();
        // Quit closes it: that must not end the suite.
        m_window->setAttribute(Qt::WA_QuitOnClose, false);
        m_service = MprisService::start(m_model, m_window.get());
        QVERIFY(m_service);
        // Whatever the service announces on starting is flushed and then discarded, so each test
        // sees only its own changes.
        settle();
        m_recorder.clear();
    }

    void cleanup()
    {
        // The service was given the model and the window, so it goes first; the listener's context
        // goes before the bloc is closed.
        delete m_service;
        m_service = nullptr;
        m_window.reset();
        m_context.reset();
        m_bloc->close();
        m_bloc.reset();
        m_model.reset();
    }

    void rootInterface()
    {
        // With the base name free, the service holds it with no instance suffix.
        QCOMPARE(m_service->serviceName(), QStringLiteral("org.mpris.MediaPlayer2.lumora"));
        const QDBusMessage reply
            = call(kProperties, QStringLiteral("GetAll"), { MprisService::rootInterface });
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const QVariantMap all = demarshalMap(reply.arguments().value(0));
        QCOMPARE(all.value("Identity"), QVariant("Lumora"));
        QCOMPARE(all.value("DesktopEntry"), QVariant("app.lumora.Lumora"));
        QCOMPARE(all.value("CanQuit"), QVariant(true));
        QCOMPARE(all.value("CanRaise"), QVariant(true));
        QCOMPARE(all.value("HasTrackList"), QVariant(false));
        QCOMPARE(all.value("SupportedUriSchemes").toStringList(), QStringList());
        QCOMPARE(all.value("SupportedMimeTypes").toStringList(), QStringList());

        // The player interface is read whole in one GetAll, so its rate keys are checked without a
        // Get for each.
        const QVariantMap player
            = demarshalMap(call(kProperties, QStringLiteral("GetAll"), { MprisService::playerInterface })
                               .arguments()
                               .value(0));
        // The rate is fixed: current, minimum and maximum are all 1.0.
        for (const char *rate : { "Rate", "MinimumRate", "MaximumRate" })
            QCOMPARE(player.value(rate), QVariant(1.0));
        QCOMPARE(player.value("CanControl"), QVariant(true));
        // No loop mode is offered, so the property is left out entirely rather than given a value.
        QVERIFY(!player.contains("LoopStatus"));
    }

    void raiseAndQuit()
    {
        // init() never shows the window, so Raise is what makes it visible.
        QVERIFY(!m_window->isVisible());
        QCOMPARE(
            call(MprisService::rootInterface, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
        QTRY_VERIFY(m_window->isVisible());
        QCOMPARE(
            call(MprisService::rootInterface, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
        // Quit closes the window; WA_QuitOnClose, cleared in init, keeps that from ending the
        // application.
        QTRY_VERIFY(!m_window->isVisible());
    }

    void propertiesFollowQueue_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("canPlay");
        QTest::addColumn<bool>("canGoNext");
        QTest::addColumn<bool>("canSeek");
        QTest::addColumn<QVariantMap>("metadata");

        // Covers are built from the img host set in init(); a song that sets no cover of its own
        // gets this one.
        const QString cover = QStringLiteral("https://img.test/zdjt.png");
        const auto track
            = [](const QString &at) { return objectPath(QStringLiteral("/app/lumora/track/") + at); };
        // Expected metadata for entry 1 (song 12) of the programme queue: the track id joins the
        // queue index and the song id, as in 1_12.
        const QVariantMap second { { "mpris:trackid", track("1_12") }, { "mpris:artUrl", cover },
            { "xesam:title", "第12讲" }, { "xesam:album", "真道讲台" },
            { "xesam:artist", QStringList { "王牧师" } } };
        QVariantMap playing = second;
        // 120 s from startPlaying, in microseconds: 120 × 1,000,000 = 120000000.
        playing["mpris:length"] = qlonglong(120000000);

        // With an empty queue, nothing can be played and the metadata holds only the MPRIS
        // no-track path.
        QTest::newRow("no queue") << Setup([](TestMpris &) {}) << "Stopped" << false << false << false
                                  << QVariantMap { { "mpris:trackid",
                                         objectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack") } };
        // A current entry that was never started reports Stopped, but it can be played and
        // skipped; with no length yet, it cannot be seeked.
        QTest::newRow("queue, nothing started")
            << Setup([](TestMpris &t) { t.fillQueue(1); }) << "Stopped" << true << true << false << second;
        QTest::newRow("playing, length known")
            << Setup([](TestMpris &t) { t.startPlaying(1); }) << "Playing" << true << true << true << playing;
        QTest::newRow("paused") << Setup([](TestMpris &t) {
            t.startPlaying(1);
            await(t.m_model->pause());
        }) << "Paused" << true << true
                                << true << playing;
        // The length the model holds is the playing entry's, not this one's.
        QTest::newRow("moved on without starting") << Setup([](TestMpris &t) {
            t.startPlaying(0);
            t.m_model->setCurrentIndex(1);
        }) << "Playing" << true << true << false << second;
        // The artist name is cleared and an album is current, so the metadata has no artist, takes
        // the album's name, and gets the cover shown below.
        QTest::newRow("album queue, default cover, album name")
            << Setup([](TestMpris &t) {
                   Song s = episode(12);
                   s.artistName.reset();
                   t.m_model->setSongs({ s });
                   t.m_model->setCurrentIndex(0);
                   t.m_model->setCurrentAlbum(album());
               })
            << "Stopped" << true << true << false
            << QVariantMap { { "mpris:trackid", track("0_12") },
                   { "mpris:artUrl", "https://img.test/qvsn.png" }, { "xesam:title", "第12讲" },
                   { "xesam:album", "恩典之路" } };
        // A cover that is not a web address is left out of the metadata, and the negative id -7
        // appears in the track id as m7, giving 0_m7.
        QTest::newRow("cover not on the web, negative id")
            << Setup([](TestMpris &t) {
                   Song s = episode(-7);
                   s.avatarSq = QStringLiteral("file:///etc/passwd");
                   t.m_model->setSongs({ s });
                   t.m_model->setCurrentIndex(0);
                   t.m_model->setCurrentArtist(programme());
               })
            << "Stopped" << true << true << false
            << QVariantMap { { "mpris:trackid", track("0_m7") }, { "xesam:title", "第-7讲" },
                   { "xesam:album", "真道讲台" }, { "xesam:artist", QStringList { "王牧师" } } };
    }
    void propertiesFollowQueue()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, status);
        QFETCH(bool, canPlay);
        QFETCH(bool, canGoNext);
        QFETCH(bool, canSeek);
        QFETCH(QVariantMap, metadata);
        setup(*this);

        QCOMPARE(property("PlaybackStatus"), QVariant(status));
        QCOMPARE(property("CanPlay"), QVariant(canPlay));
        // CanPause is expected to track CanPlay, and CanGoPrevious to track CanGoNext, so each
        // pair shares one column.
        QCOMPARE(property("CanPause"), QVariant(canPlay));
        QCOMPARE(property("CanGoNext"), QVariant(canGoNext));
        QCOMPARE(property("CanGoPrevious"), QVariant(canGoNext));
        QCOMPARE(property("CanSeek"), QVariant(canSeek));
        const QVariantMap actual = this->metadata();
        // The whole map must match, so a key the row does not list must be absent.
        QCOMPARE(actual, metadata);
        // The types the interface prescribes: an object path and a 64-bit length.
        QCOMPARE(actual.value("mpris:trackid").metaType(), QMetaType::fromType<QDBusObjectPath>());
        if (actual.contains("mpris:length"))
            QCOMPARE(actual.value("mpris:length").metaType(), QMetaType::fromType<qlonglong>());
    }

    void commands_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("marks");

        // Captures this, which is valid because data functions run after initTestCase filled
        // m_songs.
        const auto path = [this](int i) { return m_songs[i].path; };
        const Setup idle = [](TestMpris &t) { t.fillQueue(0); };
        const Setup playing = [](TestMpris &t) { t.startPlaying(0); };
        const Setup playingLast = [](TestMpris &t) { t.startPlaying(2); };
        const Setup paused = [](TestMpris &t) {
            t.startPlaying(0);
            await(t.m_model->pause());
        };
        // The Stop goes straight to the service object, not over the bus, so the setup needs no
        // round trip.
        const Setup stopped = [](TestMpris &t) {
            t.startPlaying(0);
            t.m_service->stop();
        };

        // The marks column counts usage marks sent during the command: 1 whenever a new entry
        // starts with play, 0 for pause, resume and seek.
        QTest::newRow("PlayPause, nothing started: starts the entry")
            << idle << "PlayPause" << QStringList { "play " + path(0) } << qint64(0) << "Playing" << 1;
        QTest::newRow("PlayPause while playing")
            << playing << "PlayPause" << QStringList { "pause" } << qint64(0) << "Paused" << 0;
        QTest::newRow("PlayPause while paused")
            << paused << "PlayPause" << QStringList { "resume" } << qint64(0) << "Playing" << 0;
        // Play and Pause in the state they ask for reach the player not at all.
        QTest::newRow("Play while playing")
            << playing << "Play" << QStringList {} << qint64(0) << "Playing" << 0;
        QTest::newRow("Pause while paused")
            << paused << "Pause" << QStringList {} << qint64(0) << "Paused" << 0;
        // With three entries, Next from index 2 wraps to 0 and Previous from index 0 wraps to 2.
        QTest::newRow("Next from the last wraps")
            << playingLast << "Next" << QStringList { "play " + path(0) } << qint64(0) << "Playing" << 1;
        QTest::newRow("Previous from the first wraps")
            << playing << "Previous" << QStringList { "play " + path(2) } << qint64(2) << "Playing" << 1;
        QTest::newRow("Previous while paused plays")
            << paused << "Previous" << QStringList { "play " + path(2) } << qint64(2) << "Playing" << 1;
        // Stop pauses and seeks to 0 but keeps the entry, so a later Play resumes it without a new
        // play or mark.
        QTest::newRow("Stop pauses and goes back to the start")
            << playing << "Stop" << QStringList { "pause", "seek 0" } << qint64(0) << "Stopped" << 0;
        QTest::newRow("Play after Stop")
            << stopped << "Play" << QStringList { "resume" } << qint64(0) << "Playing" << 0;
        QTest::newRow("PlayPause after Stop")
            << stopped << "PlayPause" << QStringList { "resume" } << qint64(0) << "Playing" << 0;
        // OpenUri is accepted but changes nothing: no player calls, and the idle queue stays
        // Stopped.
        QTest::newRow("OpenUri does nothing")
            << idle << "OpenUri" << QStringList {} << qint64(0) << "Stopped" << 0;
    }
    void commands()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, method);
        QFETCH(QStringList, calls);
        QFETCH(qint64, index);
        QFETCH(QString, status);
        QFETCH(int, marks);
        setup(*this);
        // The setup's own player calls and marks are cleared, so only the command under test is
        // counted.
        player()->calls.clear();
        m_marks = 0;

        // OpenUri takes a URI argument; every other method in the table takes none.
        const QVariantList args
            = method == "OpenUri" ? QVariantList { "https://elsewhere.test/a.mp3" } : QVariantList {};
        const QDBusMessage reply = call(MprisService::playerInterface, method, args);
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        // The status is polled because the model may settle after the reply has been sent.
        QTRY_COMPARE(property("PlaybackStatus"), QVariant(status));
        QCOMPARE(player()->calls, calls);
        QCOMPARE(m_model->currentIndex(), index);
        QCOMPARE(m_model->isPlaying(), status == "Playing");
        QCOMPARE(m_marks, marks);
    }

    // From 30 s into a 120 s entry, the first of the queue.
    void seeks_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("targetIndex"); // SetPosition: the entry its track id names
        QTest::addColumn<qint64>("us"); // Seek: offset; SetPosition: position
        QTest::addColumn<bool>("lengthKnown");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QList<qint64>>("seeked");

        // Microseconds per second. The bus speaks microseconds while the fake player logs seeks in
        // milliseconds, so 40 s is "seek 40000" and Seeked 40000000.
        const qint64 s = 1000000;
        QTest::newRow("Seek forward") << "Seek" << qint64(0) << 10 * s << true << QStringList { "seek 40000" }
                                      << QList<qint64> { 40 * s };
        // 30 − 60 = −30 s is clamped to the start of the entry.
        QTest::newRow("Seek back past the start")
            << "Seek" << qint64(0) << -60 * s << true << QStringList { "seek 0" } << QList<qint64> { 0 };
        // 30 + 100 = 130 s is past the 120 s length, so the queue moves on to entry 1 and no
        // Seeked is sent.
        QTest::newRow("Seek past the end is the next entry")
            << "Seek" << qint64(0) << 100 * s << true << QStringList { "play " + m_songs[1].path }
            << QList<qint64> {};
        QTest::newRow("Seek back") << "Seek" << qint64(0) << -10 * s << true << QStringList { "seek 20000" }
                                   << QList<qint64> { 20 * s };
        // 30 + 90 = 120 s is exactly the length; that still counts as a seek within the entry.
        QTest::newRow("Seek to the very end stays on the entry")
            << "Seek" << qint64(0) << 90 * s << true << QStringList { "seek 120000" }
            << QList<qint64> { 120 * s };
        // The sum would overflow: the next entry, not the start.
        QTest::newRow("Seek by the largest offset is the next entry")
            << "Seek" << qint64(0) << std::numeric_limits<qint64>::max() << true
            << QStringList { "play " + m_songs[1].path } << QList<qint64> {};
        // Adding the minimum offset is clamped to 0 like any other seek before the start.
        QTest::newRow("Seek by the most negative offset")
            << "Seek" << qint64(0) << std::numeric_limits<qint64>::min() << true << QStringList { "seek 0" }
            << QList<qint64> { 0 };
        // With no known length the Seek is ignored: no player call and no signal.
        QTest::newRow("Seek without a length")
            << "Seek" << qint64(0) << 10 * s << false << QStringList {} << QList<qint64> {};
        QTest::newRow("SetPosition") << "SetPosition" << qint64(0) << 90 * s << true
                                     << QStringList { "seek 90000" } << QList<qint64> { 90 * s };
        QTest::newRow("SetPosition to the end") << "SetPosition" << qint64(0) << 120 * s << true
                                                << QStringList { "seek 120000" } << QList<qint64> { 120 * s };
        // The track id names entry 1 while entry 0 is current, so the request is ignored.
        QTest::newRow("SetPosition for another entry")
            << "SetPosition" << qint64(1) << 90 * s << true << QStringList {} << QList<qint64> {};
        // Positions outside 0 to the length, inclusive, are ignored rather than clamped, unlike
        // Seek.
        QTest::newRow("SetPosition past the end")
            << "SetPosition" << qint64(0) << 121 * s << true << QStringList {} << QList<qint64> {};
        QTest::newRow("SetPosition before the start")
            << "SetPosition" << qint64(0) << -1 * s << true << QStringList {} << QList<qint64> {};
    }
    void seeks()
    {
        QFETCH(QString, method);
        QFETCH(qint64, targetIndex);
        QFETCH(qint64, us);
        QFETCH(bool, lengthKnown);
        QFETCH(QStringList, calls);
        QFETCH(QList<qint64>, seeked);
        startPlaying(0, lengthKnown ? std::optional<ms>(120s) : std::nullopt);
        // Every seek starts from 30 s, which must read back as 30000000 µs before the call.
        Q_EMIT player()->positionChanged(30s);
        QCOMPARE(property("Position"), QVariant(qlonglong(30000000)));
        player()->calls.clear();
        // Flushes the announcements from starting and positioning, so only the call's Seeked
        // signals are recorded.
        settle();
        m_recorder.clear();

        QVariantList args;
        // SetPosition takes the track id first, built by the service's own trackId so it matches
        // what the service expects.
        if (method == "SetPosition")
            args << objectPath(MprisService::trackId(targetIndex, m_songs[targetIndex]));
        args << QVariant::fromValue(qlonglong(us));
        QCOMPARE(call(MprisService::playerInterface, method, args).type(), QDBusMessage::ReplyMessage);
        settle();
        QCOMPARE(player()->calls, calls);
        QCOMPARE(m_recorder.seeks, seeked);
        // After an announced seek, the Position property equals the last Seeked value.
        if (!seeked.isEmpty())
            QCOMPARE(property("Position"), QVariant(qlonglong(seeked.last())));
    }

    // The strip's slider seeks through the same queue operation, and is
    // announced the same way.
    void sliderSeekIsAnnounced()
    {
        startPlaying(0, 200s);
        // A real player strip on the same model and bloc, so its slider drives the shared queue.
        Player strip(m_model, false, nullptr, m_bloc);
        auto *slider = strip.findChild<QSlider *>("slider");
        // Holding the slider down and then releasing it mimics a drag; the seek is expected on
        // release.
        slider->setSliderDown(true);
        slider->setSliderPosition(Player::sliderSteps / 2);
        slider->setSliderDown(false);
        // Half of sliderSteps over a 200 s entry is 100 s, announced as 100000000 µs.
        QTRY_COMPARE(m_recorder.seeks, QList<qint64> { 100000000 });
        QCOMPARE(property("Position"), QVariant(qlonglong(100000000)));
    }

    // Each turn of the event loop announces what changed in it, once, and
    // only that; a turn that changed nothing announces nothing.
    void changesAnnouncedOncePerTurn_data()
    {
        QTest::addColumn<Setup>("before");
        QTest::addColumn<Setup>("change");
        QTest::addColumn<QStringList>("announced");

        const Setup none = [](TestMpris &) {};
        const Setup queued = [](TestMpris &t) { t.fillQueue(0); };
        const Setup playing = [](TestMpris &t) { t.startPlaying(0, std::nullopt); };
        // Filling the queue in one turn changes five properties, listed in sorted order to match
        // the sorted keys of the one signal.
        QTest::newRow("queue filled in one turn")
            << none << queued
            << QStringList { "CanGoNext", "CanGoPrevious", "CanPause", "CanPlay", "Metadata" };
        // Starting the current entry leaves the metadata unchanged and announces only the status.
        QTest::newRow("started") << queued << Setup([](TestMpris &t) { PlaybackCommands::play(*t.m_model); })
                                 << QStringList { "PlaybackStatus" };
        // A length becoming known enables seeking and adds mpris:length to the metadata.
        QTest::newRow("length became known")
            << playing << Setup([](TestMpris &t) { Q_EMIT t.player()->durationChanged(200s); })
            << QStringList { "CanSeek", "Metadata" };
        // Moving on while playing changes only the metadata; status and the Can properties stay
        // the same.
        QTest::newRow("next entry") << playing << Setup([](TestMpris &t) { t.m_model->next(); })
                                    << QStringList { "Metadata" };
        // Position is reported through Seeked, not PropertiesChanged, and play-now is toggled back
        // within the turn, so nothing is announced.
        QTest::newRow("position and play-now only") << playing << Setup([](TestMpris &t) {
            t.m_model->setPosition(5s);
            t.m_model->setPlayNow(true);
            t.m_model->setPlayNow(false);
            Q_EMIT t.player()->positionChanged(6s);
        }) << QStringList {};
        // The status ends where it began, so a turn that changes it and changes it back announces
        // nothing.
        QTest::newRow("paused and playing again in one turn") << playing << Setup([](TestMpris &t) {
            t.m_model->setPlaying(false);
            t.m_model->setPlaying(true);
        }) << QStringList {};
    }
    void changesAnnouncedOncePerTurn()
    {
        QFETCH(Setup, before);
        QFETCH(Setup, change);
        QFETCH(QStringList, announced);
        before(*this);
        // The before-state's announcements are flushed and dropped, so only the change's turn is
        // counted.
        settle();
        m_recorder.clear();

        change(*this);
        settle();
        if (announced.isEmpty()) {
            QCOMPARE(m_recorder.changes.size(), 0);
            return;
        }
        QCOMPARE(m_recorder.changes.size(), 1);
        // Map keys need not come out in the table's order, so they are sorted before comparing.
        QStringList keys = m_recorder.changes.first().keys();
        keys.sort();
        QCOMPARE(keys, announced);
        // What was announced is what a read gives.
        const QVariantMap changed = m_recorder.changes.first();
        for (const QString &key : keys) {
            const QVariant value = changed.value(key);
            if (key == "Metadata")
                QCOMPARE(demarshalMap(value), metadata());
            else
                QCOMPARE(value, property(key));
        }
    }

    void takesInstanceNameWhenNameIsHeld()
    {
        // The current service is deleted first so it gives up the base name.
        delete m_service;
        m_service = nullptr;
        QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "other-player");
        // Another connection takes the base name, as another running copy would.
        QVERIFY(other.registerService(MprisService::serviceBaseName));

        // With the base name taken, the service falls back to the base name plus .instance and the
        // process id.
        m_service = MprisService::start(m_model, m_window.get());
        QVERIFY(m_service);
        QCOMPARE(m_service->serviceName(),
            MprisService::serviceBaseName + ".instance"
                + QString::number(QCoreApplication::applicationPid()));
        // property() addresses m_service->serviceName(), so this reaches the new instance name.
        QCOMPARE(property("Identity", MprisService::rootInterface), QVariant("Lumora"));

        other.unregisterService(MprisService::serviceBaseName);
        // cleanup() then deletes the instance-named service as usual.
        QDBusConnection::disconnectFromBus("other-player");
    }

    void startsWithoutSessionBus()
    {
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a bus address or a display, the child can reach neither a session bus nor a
        // window system.
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        // The runtime directory is an empty temporary one, so nothing in it can lead the child to
        // a bus.
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        // This is the flag main checks to send the child to runWithoutBus instead of the suite.
        env.insert(kNoBusChild, "1");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        // Both streams go into the failure message, since runWithoutBus reports on stderr.
        const QByteArray output = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }
};

namespace {

// A global, because a capture-less lambda must serve as the plain function pointer of the message
// handler.
QStringList g_logged;

// The suite's binary run with no session bus: starting the controls logs
// one line and gives nothing, and the queue still plays and moves on.
int runWithoutBus(int argc, char **argv)
{
    // A QCoreApplication is enough here, since the parent stripped every display variable.
    QCoreApplication app(argc, argv);
    FakeAudioPlayerPlugin::install();
    auto model = std::make_shared<SongModel>();
    model->initAudioPlayer();
    model->setSongs({ episode(1), episode(2) });
    model->setCurrentIndex(0);
    auto *player = dynamic_cast<FakeAudioPlayer *>(model->audioPlayer());
    player->calls.clear();

    // Debug messages are captured only while start() runs, so g_logged counts its log lines alone;
    // the previous handler is restored straight after.
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
              if (type == QtDebugMsg)
                  g_logged << text;
          });
    MprisService *service = MprisService::start(model, nullptr);
    qInstallMessageHandler(previous);

    // Playing entry 0 and then signalling its completion must move the queue to entry 1 without
    // any bus: two play calls, index 1, still playing.
    PlaybackCommands::play(*model);
    Q_EMIT player->completed();

    QTextStream err(stderr);
    bool ok = true;
    const auto check = [&](bool condition, const QString &what) {
        if (!condition) {
            err << "FAIL: " << what << '\n';
            ok = false;
        }
    };
    check(!QDBusConnection::sessionBus().isConnected(), QStringLiteral("a session bus was reached"));
    check(service == nullptr, QStringLiteral("the controls started without a bus"));
    check(g_logged.size() == 1, QStringLiteral("start logged: ") + g_logged.join(QStringLiteral(" | ")));
    const QStringList expected { "play " + episode(1).path, "play " + episode(2).path };
    check(player->calls == expected,
        QStringLiteral("player calls: ") + player->calls.join(QStringLiteral(", ")));
    check(model->isPlaying() && model->currentIndex() == 1, QStringLiteral("the queue did not play on"));
    // The exit code is what the parent test checks: 0 only if every check passed.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Checked before the bus is started, so the child never starts a daemon of its own.
    if (qEnvironmentVariableIsSet(kNoBusChild))
        return runWithoutBus(argc, argv);
    // Before anything in the process can reach for a session bus.
    PrivateSessionBus bus;
    if (!bus.start()) {
        std::fprintf(stderr, "tst_mpris: could not start a private dbus-daemon\n");
        return 1;
    }
    // An explicit platform choice is kept; otherwise the offscreen platform lets the window be
    // shown without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestMpris test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpris.moc"
