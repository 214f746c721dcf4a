// The real QtMultimedia player, playing short generated WAV files to their
// end through the sound server (a null sink on machines without sound),
// under the real play queue and control strip.
#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/audio/qt_audio_player.h"
#include "qt/audio/qt_audio_player_plugin.h"
#include "screens/player/player.h"
#include "support/await.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using PlayerState = AudioPlayer::PlayerState;

namespace {

// Every timed wait on a real player event in this suite uses this bound, in milliseconds; the
// generated tones last only 1.5 s, so it leaves ample room for a slow sound server or decoder.
constexpr int eventTimeoutMs = 20000;

// Whether the spy recorded the state, at or after the from-th signal.
bool seen(const QSignalSpy &spy, PlayerState state, qsizetype from = 0)
{
    // A negative from reads as 0, so a caller can pass a start index that was never set and still
    // scan every recorded state.
    for (qsizetype i = std::max<qsizetype>(from, 0); i < spy.size(); ++i) {
        // Each recorded playerStateChanged emission holds the new state as its first argument.
        if (spy.at(i).at(0).value<PlayerState>() == state)
            return true;
    }
    return false;
}

} // namespace

// Drives the real QtAudioPlayer, first on its own and then under SongModel and the Player strip,
// with the played marks answered by the local test host.
class TestRealAudio : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Answers the count service's played-mark requests and records them, so the queue tests can
    // count marks; m_first and m_second hold the file URLs of the two tones.
    TestHost m_host;
    QString m_first;
    QString m_second;

    // Runs sox to synthesise a 1.5 s stereo 44.1 kHz sine at the given frequency into the
    // temporary directory and returns its file URL; if sox does not finish within 30 s, crashes or
    // exits non-zero, the result is empty, which initTestCase rejects.
    QString makeTone(const QString &name, int frequency)
    {
        const QString path = m_dir.filePath(name);
        QProcess sox;
        sox.start(QStringLiteral("sox"),
            { "-n", "-r", "44100", "-c", "2", path, "synth", "1.5", "sine", QString::number(frequency) });
        if (!sox.waitForFinished(30000) || sox.exitStatus() != QProcess::NormalExit || sox.exitCode() != 0)
            return {};
        return QUrl::fromLocalFile(path).toString();
    }

    // Only id, title and path are filled; path carries the file URL the queue plays.
    Song song(qint64 id, const QString &path)
    {
        Song s;
        s.id = id;
        s.title = QStringLiteral("Tone %1").arg(id);
        s.path = path;
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without any output device the real player cannot run, so the whole suite is skipped
        // rather than failed.
        if (QMediaDevices::audioOutputs().isEmpty())
            QSKIP("No audio output device at all: start a sound server first "
                  "(source scripts/audio-env.sh; start_null_sink).");
        QVERIFY(m_dir.isValid());
        m_first = makeTone("first.wav", 440);
        // Addresses as the catalogue writes them: a space and Chinese, unencoded.
        m_second = makeTone(QStringLiteral("第二 tone.wav"), 660);
        QVERIFY2(!m_first.isEmpty() && !m_second.isEmpty(), "sox could not generate the test tones");

        // The host stands in for the CDN: the config points at it, and played marks get an empty
        // JSON answer so they succeed.
        QVERIFY(m_host.start());
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        m_host.serve(QStringLiteral("count.cdn.localhost"), QStringLiteral("/api/app/song/mark-song-played"),
            TestHost::Answer::json("{}"));
        // Registered under the same name the fake plug-in uses, so the queues built in the tests
        // below run on the real player.
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("AudioPlayerPlugin"), std::make_unique<QtAudioPlayerPlugin>());
    }

    void playerOperations()
    {
        // A bare player, with no queue or strip around it.
        QtAudioPlayer player;
        await(player.setAudioContext());
        QSignalSpy durations(&player, &AudioPlayer::durationChanged);
        QSignalSpy states(&player, &AudioPlayer::playerStateChanged);
        QSignalSpy seeks(&player, &AudioPlayer::seekComplete);

        // Setting a source loads it: the reported duration of the 1.5 s tone must fall between 1.2
        // s and 1.8 s, and loading alone must not start playback.
        await(player.setSourceUrl(m_first));
        QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty(), eventTimeoutMs);
        const auto length = durations.last().at(0).value<std::chrono::milliseconds>();
        QVERIFY2(length > 1200ms && length < 1800ms, qPrintable(QString::number(length.count())));
        QVERIFY(!seen(states, PlayerState::Playing));

        await(player.resume());
        QTRY_VERIFY_WITH_TIMEOUT(seen(states, PlayerState::Playing), eventTimeoutMs);
        await(player.pause());
        QTRY_VERIFY_WITH_TIMEOUT(seen(states, PlayerState::Paused), eventTimeoutMs);
        // The awaited seek has finished only after seekComplete has been emitted exactly once.
        await(player.seek(700ms));
        QCOMPARE(seeks.count(), 1);

        // Setting the loaded source again keeps the player where it is.
        states.clear();
        await(player.setSourceUrl(m_first));
        QVERIFY(!seen(states, PlayerState::Stopped));
    }

    // Three ways a source can be bad: a file that does not exist, a file with a .wav name holding
    // text, and an address that is no valid URL.
    void badSourcesFail_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("not audio") << "text";
        QTest::newRow("not an address") << "garbage";
    }
    void badSourcesFail()
    {
        QFETCH(QString, kind);
        QString address;
        if (kind == "missing") {
            address = QUrl::fromLocalFile(m_dir.filePath("nothing-here.wav")).toString();
        } else if (kind == "text") {
            QFile f(m_dir.filePath("notes.wav"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("these are not audio samples\n");
            f.close();
            address = QUrl::fromLocalFile(f.fileName()).toString();
        } else {
            // A space in the host, a port above 65535 and broken percent escapes.
            address = QStringLiteral("http://exa mple:99999/%%");
        }
        QtAudioPlayer player;
        // Each bad source must make the awaited play throw; the same player then plays a good tone
        // without throwing.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(player.play(address)));
        // A good source still plays afterwards.
        await(player.play(m_first));
    }

    void queuePlaysThroughToNextEntry()
    {
        // The model creates its player through the registry, so this is the real QtAudioPlayer.
        auto model = std::make_shared<SongModel>();
        model->initAudioPlayer();
        auto *player = model->audioPlayer();
        QSignalSpy durations(player, &AudioPlayer::durationChanged);
        QSignalSpy positions(player, &AudioPlayer::positionChanged);
        QSignalSpy completions(player, &AudioPlayer::completed);
        QSignalSpy states(player, &AudioPlayer::playerStateChanged);

        model->setSongs({ song(1, m_first), song(2, m_second) });
        model->setCurrentIndex(0);
        // The strip starts the tapped entry and feeds the position back.
        Player strip(model, true, nullptr, AbpMarkBloc::create());
        strip.show();

        // The strip's start is asynchronous, so the model's url is polled until it names the first
        // tone.
        QTRY_COMPARE_WITH_TIMEOUT(model->url(), std::optional<QString>(m_first), eventTimeoutMs);
        QVERIFY(model->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!durations.isEmpty(), eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(model->duration() > 1000ms, eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty(), eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(model->position().has_value(), eventTimeoutMs);

        // At its end the first tone completes and the queue starts the second.
        QTRY_VERIFY_WITH_TIMEOUT(completions.count() >= 1, eventTimeoutMs);
        QVERIFY(seen(states, PlayerState::Completed));
        QTRY_COMPARE_WITH_TIMEOUT(model->url(), std::optional<QString>(m_second), eventTimeoutMs);
        QCOMPARE(model->currentIndex(), 1);
        QVERIFY(model->isPlaying());
        // One played mark for each of the two tones started on a new address.
        QTRY_COMPARE_WITH_TIMEOUT(
            m_host.requestsTo("count.cdn.localhost", "/api/app/song/mark-song-played").size(), 2,
            eventTimeoutMs);
    }

    void queueOfOneStartsOverAtItsEnd()
    {
        auto model = std::make_shared<SongModel>();
        model->initAudioPlayer();
        auto *player = model->audioPlayer();
        QSignalSpy completions(player, &AudioPlayer::completed);
        QSignalSpy states(player, &AudioPlayer::playerStateChanged);
        // Marks from the previous test stay in the host's log unless cleared, and this test counts
        // them.
        m_host.clearRequests();

        model->setSongs({ song(3, m_first) });
        model->setCurrentIndex(0);
        Player strip(model, true, nullptr, AbpMarkBloc::create());
        strip.show();

        // Where the states stood when the first end came: the start again may
        // follow within the same turn of the event loop, before a poll.
        qsizetype atFirstEnd = -1;
        // The connection lives only as long as this object, so the lambda capturing the locals is
        // gone when the test returns.
        QObject context;
        connect(player, &AudioPlayer::completed, &context, [&] {
            if (atFirstEnd < 0)
                atFirstEnd = states.size();
        });
        // After the end of the only entry the queue starts it over, so a Playing state must follow
        // the index recorded at the first completion.
        QTRY_VERIFY_WITH_TIMEOUT(completions.count() >= 1, eventTimeoutMs);
        // Heard again from the start, and it comes to its end once more.
        QTRY_VERIFY_WITH_TIMEOUT(seen(states, PlayerState::Playing, atFirstEnd), eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(model->isPlaying(), eventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(completions.count() >= 2, eventTimeoutMs);
        // One start on a new address, so one played mark.
        QTest::qWait(200);
        QCOMPARE(m_host.requestsTo("count.cdn.localhost", "/api/app/song/mark-song-played").size(), 1);
    }
};

QTEST_MAIN(TestRealAudio)
#include "tst_real_audio.moc"
