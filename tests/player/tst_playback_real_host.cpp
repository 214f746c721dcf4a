// Playback on the real player (QtMultimedia, GStreamer) against the local
// catalogue host started in-process: what the strip shows while audio loads,
// when the host is gone and when it is back, the queue moving on by itself
// into a dead network, and a burst of switches that must leave the player
// alive and playing the entry chosen last; the live channel playing on.
#include <QDir>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "blocs/abp_mark_bloc.h"
#include "catalog_host.h"
#include "config/global_cdn_config.h"
#include "models/album.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/audio/qt_audio_player.h"
#include "qt/audio/qt_audio_player_plugin.h"
#include "repositories/album_data_provider.h"
#include "repositories/song_data_provider.h"
#include "screens/player/player.h"
#include "support/await.h"
#include "support/temp_preferences.h"
#include "widgets/spinner.h"

using namespace std::chrono_literals;

class TestPlaybackRealHost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    QTemporaryDir m_prefs;
    std::unique_ptr<CatalogHost> m_host;
    quint16 m_port = 0;
    QList<Song> m_episodes;
    std::shared_ptr<SongModel> m_model;
    std::shared_ptr<AbpMarkBloc> m_bloc;
    // Entries not yet asked of the host: their first request is synthesised.
    int m_fresh = 0;

    QtAudioPlayer *audio() const { return qobject_cast<QtAudioPlayer *>(m_model->audioPlayer()); }

    bool startHost(quint16 port)
    {
        CatalogHost::Options options;
        options.root = QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
        options.state = m_state.path();
        options.port = port;
        m_host = std::make_unique<CatalogHost>(options);
        if (!m_host->start()) {
            qWarning() << "host:" << m_host->error();
            return false;
        }
        m_port = m_host->port();
        return true;
    }

    // The next entries no test has played yet.
    QList<Song> freshEntries(int n)
    {
        const QList<Song> list = m_episodes.mid(m_fresh, n);
        m_fresh += n;
        return list;
    }

    std::unique_ptr<Player> strip(bool autoPlay)
    {
        auto p = std::make_unique<Player>(m_model, autoPlay, nullptr, m_bloc);
        p->resize(480, 160);
        p->show();
        return p;
    }

    static bool playsFrom(QtAudioPlayer *player, const QString &address)
    {
        return player->mediaPlayer()->playbackState() == QMediaPlayer::PlayingState
            && player->mediaPlayer()->source() == QUrl(address, QUrl::TolerantMode);
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (QMediaDevices::audioOutputs().isEmpty())
            QSKIP("No audio output device: start a sound server first (scripts/audio-env.sh).");
        const QString trusted = qEnvironmentVariable("LUMORA_CATALOG_TEST_STATE");
        if (trusted.isEmpty() || !QFile::exists(trusted + "/tls/ca.pem"))
            QSKIP("GStreamer trusts only the system store: run through scripts/test.sh, which installs the host CA.");
        QVERIFY(m_state.isValid());
        QDir().mkpath(m_state.filePath("tls"));
        for (const char *f : { "ca.pem", "ca.key" })
            QVERIFY(QFile::copy(trusted + "/tls/" + f, m_state.filePath(QStringLiteral("tls/") + f)));
        QVERIFY(startHost(0));

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(m_host->caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(tls);
        GlobalCdnConfig::settings() = CatalogHost::servedSettings(m_port);
        QVERIFY(registerTempPreferences(m_prefs));
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("AudioPlayerPlugin"), std::make_unique<QtAudioPlayerPlugin>());

        SongDataProvider songs;
        AlbumDataProvider albums;
        const QList<Album> vdl = await(albums.fetchVdlAlbumsOnline());
        QVERIFY(!vdl.isEmpty());
        for (const Album &album : vdl) {
            m_episodes += await(songs.fetchAlbumSongsOnline(album.id));
            if (m_episodes.size() >= 40)
                break;
        }
        QVERIFY(m_episodes.size() >= 30);
    }

    void init()
    {
        if (!m_host)
            QVERIFY(startHost(m_port));
        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
        m_bloc = AbpMarkBloc::create();
        m_model->setAbpMarkBloc(m_bloc);
    }

    void cleanup()
    {
        m_model.reset();
        m_bloc.reset();
    }

    void loadingThenPlaying()
    {
        const QList<Song> queue = freshEntries(2);
        m_model->setSongs(queue);
        m_model->setCurrentIndex(0);
        auto p = strip(true);
        auto *spinner = p->findChild<Spinner *>("playPauseSpinner");
        auto *playPause = p->findChild<QToolButton *>("playPauseButton");
        // The host makes the audio on its first request: that takes a while,
        // and the strip says so.
        QVERIFY(m_model->isLoading());
        QVERIFY(spinner->isVisible());
        QVERIFY(!m_model->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPlaying() && !m_model->isLoading(), 30000);
        QVERIFY(!spinner->isVisible());
        QCOMPARE(playPause->toolTip(), QStringLiteral("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(playsFrom(audio(), queue[0].path), 10000);
    }

    void hostGoneFailsThenRecovers()
    {
        const QList<Song> queue = freshEntries(2);
        m_model->setSongs(queue);
        m_model->setCurrentIndex(0);
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);
        m_host.reset(); // the host is down

        auto p = strip(true);
        auto *spinner = p->findChild<Spinner *>("playPauseSpinner");
        auto *playPause = p->findChild<QToolButton *>("playPauseButton");
        QTRY_VERIFY_WITH_TIMEOUT(m_model->hasFailed(), 40000);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m_model->isPlaying());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(playPause->toolTip(), QStringLiteral("Play"));
        // The chosen entry stays, to be tried again.
        QTest::qWait(int(SongModel::skipDelay.count()) + 500);
        QCOMPARE(m_model->currentIndex(), 0);

        // Play while the host is still down tries again and fails again.
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 2, 40000);
        QVERIFY(!m_model->isPlaying());

        // The host is back: play now plays that same entry.
        QVERIFY(startHost(m_port));
        QTest::mouseClick(playPause, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPlaying() && !m_model->isLoading(), 40000);
        QCOMPARE(m_model->currentIndex(), 0);
        QCOMPARE(m_model->url(), queue[0].path);
        QTRY_VERIFY_WITH_TIMEOUT(playsFrom(audio(), queue[0].path), 10000);
        QCOMPARE(playPause->toolTip(), QStringLiteral("Pause"));
    }

    void autoAdvanceIntoDeadNetworkStopsAfterThree()
    {
        const QList<Song> queue = freshEntries(6);
        m_model->setSongs(queue);
        m_model->setCurrentIndex(0);
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);
        m_host.reset();

        // As at the end of an episode: the queue moves on by itself.
        m_model->next(SongModel::Origin::Auto);
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 1, 40000);
        QCOMPARE(m_model->currentIndex(), 1);
        QVERIFY(m_model->skipPending());
        QTRY_VERIFY_WITH_TIMEOUT(failed.count() == 3, 90000);
        QCOMPARE(m_model->currentIndex(), 3);
        QVERIFY(!m_model->skipPending());
        QTest::qWait(int(SongModel::skipDelay.count()) + 1000);
        QCOMPARE(m_model->currentIndex(), 3);
        QCOMPARE(failed.count(), 3);
        QVERIFY(!m_model->isPlaying());
    }

    void livePlaysOn()
    {
        // An endless stream paced as it plays: the position keeps going past
        // the length of the looped programme's parts, across their joins.
        QtAudioPlayer player;
        await(player.setAudioContext());
        QSignalSpy positions(&player, &AudioPlayer::positionChanged);
        const QString live = liveStreamSong().path.replace(":8443", QStringLiteral(":%1").arg(m_port));
        await(player.play(live));
        QTRY_VERIFY_WITH_TIMEOUT(!positions.isEmpty()
                && positions.last().at(0).value<std::chrono::milliseconds>() > 25s, 90000);
        QCOMPARE(player.mediaPlayer()->playbackState(), QMediaPlayer::PlayingState);
        await(player.pause());
    }

    void rapidSwitchesEndOnTheLastChoice()
    {
        // Taps on entries while the queue moves on by itself, while the host
        // still makes first answers, seeks while loading, bursts of next and
        // previous: the player must live through it and play what was
        // chosen last.
        const QList<Song> queue = freshEntries(12);
        m_model->setSongs(queue);
        m_model->setCurrentIndex(0);
        auto p = strip(true);
        auto *rng = QRandomGenerator::global();
        const int switches = 300;
        for (int i = 0; i < switches; ++i) {
            switch (rng->bounded(6)) {
            case 0:
            case 1: { // a tap on an entry of the queue list
                m_model->setCurrentIndex(rng->bounded(queue.size()));
                m_model->setPlayNow(true);
                m_model->setPlayNow(false);
                break;
            }
            case 2: // the queue moving on by itself
                m_model->next(SongModel::Origin::Auto);
                break;
            case 3:
                m_model->previous();
                break;
            case 4:
                m_model->next();
                break;
            case 5:
                m_model->seek(std::chrono::milliseconds(rng->bounded(3000)));
                break;
            }
            QTest::qWait(int(rng->bounded(120)));
        }

        const int last = 5;
        m_model->setCurrentIndex(last);
        m_model->setPlayNow(true);
        m_model->setPlayNow(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPlaying() && !m_model->isLoading() && !m_model->hasFailed(), 60000);
        QCOMPARE(m_model->url(), queue[last].path);
        QTRY_VERIFY_WITH_TIMEOUT(playsFrom(audio(), queue[last].path), 10000);
        // The clips are seconds long: the queue then moves on by itself,
        // one entry at a time.
        QTRY_VERIFY_WITH_TIMEOUT(m_model->currentIndex() == last + 1 && m_model->isPlaying(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(playsFrom(audio(), queue[last + 1].path), 10000);
    }
};

QTEST_MAIN(TestPlaybackRealHost)
#include "tst_playback_real_host.moc"
