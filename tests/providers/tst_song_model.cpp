// The play queue against a fake audio player (the plug-in seam) and the real
// usage-mark processor, whose played marks go to the HTTPS test host.
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <algorithm>
#include <memory>

#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "fake_audio_player.h"
#include "providers/song_model.h"
#include "support/await.h"
#include "support/records.h"
#include "support/test_host.h"

using namespace std::chrono_literals;

namespace {

// The count service's host and path, where every played mark is posted.
const QString countHost = QStringLiteral("count.cdn.localhost");
const QString playedPath = QStringLiteral("/api/app/song/mark-song-played");

// Every test song shares the same artist and album fields, with the id and title varying.
Song song(qint64 id)
{
    return records::with(records::song(id, QStringLiteral("Episode %1").arg(id)), [](Song &s) {
        s.artistId = 7;
        s.artistName = QStringLiteral("Programme");
        s.albumId = 3;
    });
}

// A queue of n songs built with song().
QList<Song> queueOf(int n)
{
    return records::episodes(n, song, 100);
}

} // namespace

// Exercises SongModel's queue, notifications, start, failure and skip rules against
// FakeAudioPlayer, with the real AbpMarkBloc posting marks.
class TestSongModel : public QObject
{
    Q_OBJECT
    TestHost m_host;
    std::shared_ptr<SongModel> m_model;
    std::shared_ptr<AbpMarkBloc> m_bloc;
    // Owns every listener connection a test makes; deleting it in cleanup disconnects them all at
    // once.
    QObject *m_context = nullptr;
    // Counts the Loading states the mark processor emits, one per mark it starts; init resets it.
    int m_marksStarted = 0;

    // Null if the registry gave the model anything but the fake, which init checks.
    FakeAudioPlayer *player() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Song ids of the played marks the count service has received.
    QList<qint64> postedSongIds() const
    {
        QList<qint64> ids;
        for (const auto &r : m_host.requestsTo(countHost, playedPath)) {
            // Only POSTs count; songId is read from each request's JSON body.
            if (r.method == "POST")
                ids << QJsonDocument::fromJson(r.body).object().value("songId").toInteger();
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        // Registered once for the whole suite; every model made in init gets a FakeAudioPlayer
        // from it.
        FakeAudioPlayerPlugin::install();
    }

    void init()
    {
        // Each test starts with an empty request log and a fresh model, processor and listener
        // context.
        m_host.clearAnswers();
        m_host.clearRequests();
        m_host.serve(countHost, playedPath, TestHost::Answer::json("{}"));
        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
        m_bloc = AbpMarkBloc::create();
        m_context = new QObject;
        m_marksStarted = 0;
        // Every event the processor takes starts with Loading, synchronously.
        m_bloc->listen(m_context, [this](const AbpMarkState &s) {
            if (std::holds_alternative<AbpMarkLoading>(s))
                ++m_marksStarted;
        });
        m_model->setAbpMarkBloc(m_bloc);
        QVERIFY(player());
    }

    void cleanup()
    {
        // The context goes first, so no listener still runs while the model and processor are
        // released.
        delete m_context;
        m_model.reset();
        m_bloc.reset();
    }

    // A new model has no queue or position; initAudioPlayer's only player call is setAudioContext.
    void emptyModel()
    {
        QCOMPARE(m_model->length(), 0);
        QVERIFY(!m_model->currentSong());
        QCOMPARE(m_model->currentIndex(), 0);
        QVERIFY(!m_model->url());
        QVERIFY(!m_model->isPlaying());
        QVERIFY(!m_model->songs());
        QVERIFY(!m_model->position());
        QVERIFY(!m_model->duration());
        QCOMPARE(player()->calls, QStringList { QStringLiteral("setAudioContext") });
    }

    void moveThroughQueue_data()
    {
        // length -1: no queue at all.
        QTest::addColumn<int>("length");
        // With length -1 setSongs is never called, so the model has no queue at all, as opposed to
        // an empty one.
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected");
        // Index 2 of a 3-entry queue, moving forward: the last entry wraps to the first, index 0.
        QTest::newRow("next wraps last to first") << 3 << 2 << true << 0;
        QTest::newRow("next steps on") << 3 << 0 << true << 1;
        QTest::newRow("prev wraps first to last") << 3 << 0 << false << 2;
        QTest::newRow("prev steps back") << 3 << 1 << false << 0;
        QTest::newRow("queue of one, next") << 1 << 0 << true << 0;
        QTest::newRow("queue of one, prev") << 1 << 0 << false << 0;
        QTest::newRow("empty queue, next") << 0 << 0 << true << 0;
        QTest::newRow("empty queue, prev") << 0 << 0 << false << 0;
        QTest::newRow("no queue, next") << -1 << 0 << true << 0;
        QTest::newRow("no queue, prev") << -1 << 0 << false << 0;
    }
    void moveThroughQueue()
    {
        QFETCH(int, length);
        QFETCH(int, start);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        // queueOf never gets a negative count; the -1 row only skips setSongs.
        const QList<Song> songs = queueOf(std::max(length, 0));
        if (length >= 0)
            m_model->setSongs(songs);
        m_model->setCurrentIndex(start);

        QSignalSpy changed(m_model.get(), &SongModel::changed);
        const std::optional<Song> got = forward ? m_model->nextSong() : m_model->prevSong();
        // Each step notifies exactly once, even with no entries to move to.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_model->currentIndex(), expected);
        // With no entries the index stays at 0 and both the step's result and the current song are
        // empty.
        if (length > 0) {
            QVERIFY(got);
            QCOMPARE(*got, songs.at(expected));
            QCOMPARE(*m_model->currentSong(), songs.at(expected));
        } else {
            QVERIFY(!got);
            QVERIFY(!m_model->currentSong());
        }
    }

    void nextWithoutEntriesPlaysNothing_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("no queue") << false;
        QTest::newRow("empty queue") << true;
    }
    void nextWithoutEntriesPlaysNothing()
    {
        QFETCH(bool, emptyList);
        if (emptyList)
            m_model->setSongs({});
        // Cleared so the setAudioContext from init is not counted as a play.
        player()->calls.clear();
        m_model->next();
        QCOMPARE(m_model->currentIndex(), 0);
        // No player call at all: nothing is started when the queue has no entries.
        QVERIFY(player()->calls.isEmpty());
        QVERIFY(!m_model->isPlaying());
    }

    void indexOutsideQueueReadsAbsent()
    {
        m_model->setSongs(queueOf(2));
        // An index past the end, and a negative one, read as no song rather than failing; no next
        // song is found from beyond the end either.
        m_model->setCurrentIndex(5);
        QVERIFY(!m_model->currentSong());
        QVERIFY(!m_model->nextSong());
        m_model->setCurrentIndex(-3);
        QVERIFY(!m_model->currentSong());
    }

    void everyChangeNotifiesOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("notifications");
        // Each setter and each queue step notifies exactly once; the two reads and setAbpMarkBloc
        // do not notify.
        for (const char *name : { "setSongs", "setCurrentIndex", "setPlayNow", "setUrl", "setPlaying",
                 "setPosition", "setDuration", "setCurrentArtist", "setCurrentAlbum",
                 "setCurrentAlbumCategory", "clear category", "nextSong", "prevSong" })
            QTest::newRow(name) << QString::fromLatin1(name) << 1;
        QTest::newRow("length") << QStringLiteral("length") << 0;
        QTest::newRow("currentSong") << QStringLiteral("currentSong") << 0;
        QTest::newRow("setAbpMarkBloc") << QStringLiteral("setAbpMarkBloc") << 0;
    }
    void everyChangeNotifiesOnce()
    {
        QFETCH(QString, change);
        QFETCH(int, notifications);
        // One action per data-row name; every row name has an entry here.
        const QHash<QString, std::function<void(SongModel &)>> changes {
            { "setSongs", [](SongModel &m) { m.setSongs(queueOf(2)); } },
            { "setCurrentIndex", [](SongModel &m) { m.setCurrentIndex(1); } },
            { "setPlayNow", [](SongModel &m) { m.setPlayNow(true); } },
            { "setUrl", [](SongModel &m) { m.setUrl("https://media.localhost/x.mp3"); } },
            { "setPlaying", [](SongModel &m) { m.setPlaying(true); } },
            { "setPosition", [](SongModel &m) { m.setPosition(3s); } },
            { "setDuration", [](SongModel &m) { m.setDuration(90s); } },
            { "setCurrentArtist", [](SongModel &m) { m.setCurrentArtist(Artist {}); } },
            { "setCurrentAlbum", [](SongModel &m) { m.setCurrentAlbum(Album {}); } },
            { "setCurrentAlbumCategory", [](SongModel &m) { m.setCurrentAlbumCategory(AlbumCategory {}); } },
            { "clear category", [](SongModel &m) { m.setCurrentAlbumCategory(std::nullopt); } },
            { "nextSong", [](SongModel &m) { m.nextSong(); } },
            { "prevSong", [](SongModel &m) { m.prevSong(); } },
            { "length", [](SongModel &m) { m.length(); } },
            { "currentSong", [](SongModel &m) { m.currentSong(); } },
            { "setAbpMarkBloc", [this](SongModel &m) { m.setAbpMarkBloc(m_bloc); } },
        };
        // The queue and index are set before the spy exists, so only the chosen action is counted.
        m_model->setSongs(queueOf(3));
        m_model->setCurrentIndex(1);
        QSignalSpy changed(m_model.get(), &SongModel::changed);
        changes.value(change)(*m_model);
        QCOMPARE(changed.count(), notifications);
    }

    void artistAndAlbumExcludeEachOther()
    {
        Artist artist;
        artist.id = 9;
        Album album;
        album.id = 4;
        AlbumCategory category;
        category.id = 2;
        // The category is set first and must survive both artist and album changes.
        m_model->setCurrentAlbumCategory(category);

        m_model->setCurrentArtist(artist);
        // Choosing an album clears the artist, and choosing an artist later clears the album.
        m_model->setCurrentAlbum(album);
        QVERIFY(!m_model->currentArtist());
        QCOMPARE(m_model->currentAlbum(), album);
        QCOMPARE(m_model->currentAlbumCategory(), category);

        m_model->setCurrentArtist(artist);
        QVERIFY(!m_model->currentAlbum());
        QCOMPARE(m_model->currentArtist(), artist);
        QCOMPARE(m_model->currentAlbumCategory(), category);
    }

    void newAddressPlaysThenMarksOnce()
    {
        const Song a = song(1);
        // What listeners see at each notification after the player finished.
        struct Seen
        {
            bool playing;
            std::optional<QString> url;
            int marks;
        };
        QList<Seen> seen;
        connect(m_model.get(), &SongModel::changed, m_context, [&] {
            seen << Seen { m_model->isPlaying(), m_model->url(), m_marksStarted };
        });

        // Held, the play call is recorded at once but does not finish until release().
        player()->hold = true;
        auto task = m_model->play(a);
        QCOMPARE(player()->calls.last(), "play " + a.path);
        QCOMPARE(player()->held(), 1);
        // Before the player has finished only the loading shows: no mark,
        // not playing, no url.
        QCOMPARE(m_marksStarted, 0);
        // The single notification while the player is held is the loading one.
        QCOMPARE(seen.size(), 1);
        QVERIFY(m_model->isLoading());
        QVERIFY(!seen[0].playing);
        seen.clear();

        player()->release();
        await(std::move(task));
        QVERIFY(!m_model->isLoading());
        // Two notifications once the player finishes: the first carries the mark and isPlaying
        // with no url yet, the second the url.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].marks, 1); // the mark goes out first,
        QVERIFY(seen[0].playing); // then isPlaying,
        QVERIFY(!seen[0].url);
        QCOMPARE(seen[1].url, a.path); // then url.
        QCOMPARE(m_marksStarted, 1);
        // The mark is posted asynchronously, so the host's log is polled until it holds this
        // song's id.
        QTRY_COMPARE(postedSongIds(), QList<qint64> { a.id });
    }

    void sameAddressOnlySetsSource()
    {
        const Song a = song(1);
        const Song b = song(2);
        await(m_model->play(a));
        // Stands in for a pause, so the next play must set isPlaying again.
        m_model->setPlaying(false);
        player()->calls.clear();

        await(m_model->play(a));
        // A start on the address already loaded only sets the source: no play call and no second
        // mark.
        QCOMPARE(player()->calls, QStringList { "setSourceUrl " + a.path });
        QVERIFY(m_model->isPlaying());
        QCOMPARE(m_model->url(), a.path);
        QCOMPARE(m_marksStarted, 1);

        // A later start on a new address is the only other mark the count
        // service ever sees.
        await(m_model->play(b));
        QTRY_COMPARE(postedSongIds().size(), 2);
        // Two marks are in flight at once; they may reach the host in either order.
        QList<qint64> ids = postedSongIds();
        std::sort(ids.begin(), ids.end());
        QList<qint64> expected { a.id, b.id };
        std::sort(expected.begin(), expected.end());
        QCOMPARE(ids, expected);
    }

    void failedStartIsShownAndSendsNoMark_data()
    {
        QTest::addColumn<bool>("sameAddress");
        QTest::newRow("new address") << false;
        QTest::newRow("same address") << true;
    }
    void failedStartIsShownAndSendsNoMark()
    {
        QFETCH(bool, sameAddress);
        const Song a = song(1);
        const Song b = song(2);
        m_model->setSongs({ a, b });
        await(m_model->play(a));
        const int marksBefore = m_marksStarted;

        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);
        // Only the next player operation throws; the ones after it succeed.
        player()->failNext = true;
        // The model catches the player's exception, so the awaited play returns normally.
        await(m_model->play(sameAddress ? a : b)); // logs, does not throw
        // A failure never looks like playing: the play glyph, ready to retry.
        QVERIFY(!m_model->isPlaying());
        QVERIFY(m_model->hasFailed());
        QVERIFY(!m_model->isLoading());
        QCOMPARE(failed.count(), 1);
        // The url stays that of the last start that succeeded, even when the failed start was for
        // b.
        QCOMPARE(m_model->url(), a.path);
        QCOMPARE(m_marksStarted, marksBefore);
        // The listener chose it: it stays for a retry.
        QVERIFY(!m_model->skipPending());
    }

    void failureWhilePlayingRetriesFromWhereItStopped()
    {
        const Song a = song(1);
        m_model->setSongs({ a });
        await(m_model->play(a));
        m_model->setPosition(40s);
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);

        // A failure reported by the player while it plays, rather than by a start.
        Q_EMIT player()->failed(QStringLiteral("connection reset"));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!m_model->isPlaying());
        QVERIFY(m_model->hasFailed());

        player()->calls.clear();
        QVERIFY(await(m_model->resume()));
        // The retry reloads the source, seeks back to the saved 40 s position, 40000 ms, and then
        // resumes, in that order.
        QCOMPARE(player()->calls, (QStringList { "setSourceUrl " + a.path, "seek 40000", "resume" }));
        QVERIFY(m_model->isPlaying());
        QVERIFY(!m_model->hasFailed());
        QCOMPARE(m_marksStarted, 1); // the same address is not marked again
    }

    void staleEventsOfAReplacedSourceAreDropped()
    {
        // Queue A plays; the listener picks entry 0 of a new queue B while
        // A's audio still ends or fails: neither may move or fail queue B.
        const QList<Song> a = queueOf(3);
        m_model->setSongs(a);
        m_model->setCurrentIndex(1);
        await(m_model->play(a[1]));

        QList<Song> b;
        for (int i = 0; i < 3; ++i)
            b << song(500 + i);
        m_model->setSongs(b);
        m_model->setCurrentIndex(0);
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);
        // Held, so b's start is still open while the old source's events arrive.
        player()->hold = true;
        auto task = m_model->play(b[0]);
        // Cleared after b's play call is recorded, so the check below sees only what the stale
        // events caused.
        player()->calls.clear();
        Q_EMIT player()->completed();
        Q_EMIT player()->failed(QStringLiteral("old source: connection reset"));
        // The completion moved nothing and started nothing, and the failure was not reported.
        QCOMPARE(m_model->currentIndex(), 0);
        QVERIFY(player()->calls.isEmpty());
        QCOMPARE(failed.count(), 0);

        player()->release();
        await(std::move(task));
        QCOMPARE(m_model->url(), b[0].path);
        QVERIFY(m_model->isPlaying());
    }

    void replacedStartsOutcomeIsDropped()
    {
        // The first start fails after a second one began: the failure is
        // the replaced source's, not the queue's.
        const Song a = song(1);
        const Song b = song(2);
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);
        player()->hold = true;
        // The flag is consumed by the first operation only, so a's held start fails and b's
        // succeeds.
        player()->failNext = true;
        auto first = m_model->play(a);
        // The second start begins while the first is still held, replacing it.
        auto second = m_model->play(b);
        player()->release();
        await(std::move(first));
        await(std::move(second));
        // The first start's failure arrives after it was replaced and is dropped.
        QCOMPARE(failed.count(), 0);
        QVERIFY(!m_model->hasFailed());
        QCOMPARE(m_model->url(), b.path);
        QCOMPARE(m_marksStarted, 1); // only the start that counted is marked
    }

    void autoAdvanceSkipsFailuresThenStops()
    {
        // The queue moves on by itself into a dead network: each failure
        // shows, the next entry is tried 3 s later, and after three in a row
        // the queue stops where it is.
        const QList<Song> songs = queueOf(6);
        m_model->setSongs(songs);
        m_model->setCurrentIndex(0);
        await(m_model->play(songs[0]));
        QSignalSpy failed(m_model.get(), &SongModel::playbackFailed);

        // Every start fails from here until the flag is cleared.
        player()->failAlways = true;
        // The end of entry 0 moves the queue to entry 1, whose start fails and schedules a skip.
        Q_EMIT player()->completed();
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(m_model->currentIndex(), 1);
        QVERIFY(m_model->skipPending());
        QVERIFY(!m_model->isPlaying());
        // Two more failures, at entries 2 and 3, each a skip delay after the last; the 10 s bound
        // covers both.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 3, 10000);
        QCOMPARE(m_model->currentIndex(), 3);
        QVERIFY(!m_model->skipPending());
        // Waits longer than one skip delay to show no fourth skip is made after three failures in
        // a row.
        QTest::qWait(int(SongModel::skipDelay.count()) + 500);
        QCOMPARE(m_model->currentIndex(), 3);
        QCOMPARE(failed.count(), 3);

        // The network is back: play retries the entry where it stopped.
        player()->failAlways = false;
        // resume retries the entry the queue stopped on and resets the run of failures to 0.
        QVERIFY(await(m_model->resume()));
        QVERIFY(m_model->isPlaying());
        QCOMPARE(m_model->url(), songs[3].path);
        QCOMPARE(m_model->failuresInRow(), 0);
    }

    void listenersChoiceCancelsAPendingSkip()
    {
        const QList<Song> songs = queueOf(4);
        m_model->setSongs(songs);
        m_model->setCurrentIndex(0);
        await(m_model->play(songs[0]));
        // The auto-advance's start fails, so a skip is scheduled.
        player()->failNext = true;
        Q_EMIT player()->completed();
        QTRY_VERIFY(m_model->skipPending());
        // A new queue chosen meanwhile must not be moved by the old skip.
        m_model->setSongs(queueOf(2));
        m_model->setCurrentIndex(0);
        QVERIFY(!m_model->skipPending());
        QTest::qWait(int(SongModel::skipDelay.count()) + 300);
        QCOMPARE(m_model->currentIndex(), 0);
    }

    void completionAdvancesAndPlays()
    {
        const QList<Song> songs = queueOf(3);
        m_model->setSongs(songs);
        m_model->setCurrentIndex(2);
        // Were the second call to subscribe again, the completion below would be handled twice.
        m_model->initAudioPlayer(); // a second call must not subscribe again
        player()->calls.clear();

        // At the last index a completion wraps to the first entry and plays it; the play call is
        // recorded at once.
        Q_EMIT player()->completed();
        QCOMPARE(m_model->currentIndex(), 0);
        QCOMPARE(player()->calls, QStringList { "play " + songs[0].path });
        QTRY_COMPARE(m_model->url(), songs[0].path);
        QVERIFY(m_model->isPlaying());
        // One mark, for the one start on a new address.
        QCOMPARE(m_marksStarted, 1);
    }

    void completionOfOnlyEntryRestartsSameAddress()
    {
        const QList<Song> songs = queueOf(1);
        m_model->setSongs(songs);
        m_model->setCurrentIndex(0);
        await(m_model->play(songs[0]));
        // The player is taken as not playing, so the restart after the end must set isPlaying
        // again.
        m_model->setPlaying(false);
        player()->calls.clear();

        // Same address: no mark, but after its end the audio must be heard
        // again, so the source is set and the player resumed.
        Q_EMIT player()->completed();
        QCOMPARE(m_model->currentIndex(), 0);
        QTRY_COMPARE(player()->calls, (QStringList { "setSourceUrl " + songs[0].path, "resume" }));
        QTRY_VERIFY(m_model->isPlaying());
        QCOMPARE(m_model->url(), songs[0].path);
        QCOMPARE(m_marksStarted, 1);

        // Once it plays again, a same-address start (the strip opened from
        // the record artwork) only sets the source, as before.
        Q_EMIT player()->playerStateChanged(AudioPlayer::PlayerState::Playing);
        player()->calls.clear();
        await(m_model->play(songs[0]));
        QCOMPARE(player()->calls, QStringList { "setSourceUrl " + songs[0].path });
        QCOMPARE(m_marksStarted, 1);
    }

    void durationEventsReachModel()
    {
        QSignalSpy changed(m_model.get(), &SongModel::changed);
        // The player's duration event is stored on the model and notifies once.
        Q_EMIT player()->durationChanged(95s);
        QCOMPARE(m_model->duration(), std::chrono::milliseconds(95s));
        QCOMPARE(changed.count(), 1);
    }

    void disposeDropsListeners()
    {
        bool told = false;
        connect(m_model.get(), &SongModel::changed, m_context, [&] { told = true; });
        // After dispose, changes still apply but no listener hears of them.
        m_model->dispose();
        m_model->setPlaying(true);
        QVERIFY(!told);
    }
};

// No widgets are created here, unlike the real-audio suite that shows the Player strip, so no GUI
// application is needed.
QTEST_GUILESS_MAIN(TestSongModel)
#include "tst_song_model.moc"
