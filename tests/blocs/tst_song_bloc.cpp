// The episode list processor: every kind of request, which field wins, the
// Bible chapter request with its return to the quiet state, failures,
// overlapping requests and closing.
#include <QtTest>

#include "blocs/song_bloc.h"
#include "repositories/album_category_data_provider.h"
#include "repositories/album_data_provider.h"
#include "repositories/catalogue_fixture.h"
#include "repositories/song_data_provider.h"
#include "state_recorder.h"
#include "utils/album_filter.h"
#include "utils/song_filter.h"

// Registering both types lets the data-driven tests carry a FetchSong event and a Song through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(FetchSong)
Q_DECLARE_METATYPE(Song)

using namespace catalogue_fixture;
using namespace std::chrono_literals;

namespace {

// Both expected sequences start with SongLoading, so every request announces loading before its
// one outcome; run() waits for exactly these two states by default.
const QStringList kLoaded { "SongLoading", "SongLoaded" };
const QStringList kError { "SongLoading", "SongError" };

// Two episodes, ids 1 and 2, titled tag. (Plain string literals: moc reads
// a "//" inside a raw string as a comment.)
QByteArray ordinaryList(const QByteArray &tag)
{
    // For tag "prog" this yields two objects with ids 1 and 2, both titled prog; the comma is
    // added before each element except the first.
    QByteArray out = "[";
    for (int id : { 1, 2 }) {
        if (id > 1)
            out += ',';
        out += "{\"path\":\"https://elsewhere.example/" + QByteArray::number(id)
            + ".mp3\",\"id\":" + QByteArray::number(id) + ",\"title\":\"" + tag + "\"}";
    }
    return out + "]";
}

// Reduces a list to its ids, so order can be compared without comparing every field of each Song.
QList<qint64> ids(const QList<Song> &songs)
{
    QList<qint64> out;
    for (const Song &s : songs)
        out << s.id;
    return out;
}

// Only id, bookId (always 1) and chapterId are set; every other field keeps its default, so the
// bibleIndex rows differ only in these.
Song chapterSong(qint64 id, qint64 chapter)
{
    Song s;
    s.id = id;
    s.bookId = 1;
    s.chapterId = chapter;
    return s;
}

} // namespace

// m_host is started once for the suite, and init() sets up its answers again before each row, so
// rows do not depend on one another.
class TestSongBloc : public QObject
{
    Q_OBJECT

    TestHost m_host;

    // A fresh processor that has been sent one event, once it has announced
    // count states.
    struct Run
    {
        // Member order matters here: bloc is built before the recorder that observes it, and
        // destroyed after it.
        std::shared_ptr<SongBloc> bloc = std::make_shared<SongBloc>();
        StateRecorder<SongState> states { *bloc };
    };
    // The result of qWaitFor is thrown away, so a timeout after 15 s does not fail here; the
    // caller's QCOMPARE on the state names shows any shortfall. count defaults to 2 (loading plus
    // one outcome); bibleChapter asks for 3.
    static std::unique_ptr<Run> run(const FetchSong &event, int count = 2)
    {
        auto r = std::make_unique<Run>();
        r->bloc->add(event);
        (void)QTest::qWaitFor([&] { return r->states.size() >= count; }, 15000);
        return r;
    }

private Q_SLOTS:
    // A failure here stops QtTest from running the remaining test functions, since none of them
    // can work without the host.
    void initTestCase() { QVERIFY(start(m_host)); }
    void init()
    {
        // This runs before every row of every test function, so the four answers below are in
        // place each time.
        reset(m_host);
        // The artist list names two programmes, prog (id 12) and feed (id 2001); a request with
        // short name "prog" therefore resolves, while "nobody" does not.
        m_host.serve(kCatalogHost, "/artist.json",
            TestHost::Answer::json(R"([{"id":12,"sort":1,"name":"P","oneword":"w","shortName":"prog"},
                {"id":2001,"sort":2,"name":"F","oneword":"w","shortName":"feed"}])"));
        // The two programme lists differ only in their titles, which is how the checks tell which
        // file was loaded.
        m_host.serve(kJsonHost, "/all_prog_songs.json", TestHost::Answer::json(ordinaryList("prog")));
        m_host.serve(kJsonHost, "/all_other_songs.json", TestHost::Answer::json(ordinaryList("other")));
        // Answers album 9050 on the catalogue host, for the row that asks for that album online.
        m_host.serve(kCatalogHost, "/9050.json", TestHost::Answer::json(ordinaryList("remote album")));
    }

    // Which list a request loads; "error" when it ends in SongError.
    void listRequests_data()
    {
        // The expected column holds a list tag, optionally followed by " reversed", or one of the
        // words live, dp, asset 9050 or error, which listRequests decodes.
        QTest::addColumn<FetchSong>("event");
        QTest::addColumn<QString>("expected");
        FetchSong e;
        QTest::newRow("no fields") << e << "error";
        // Each e = {} clears every field; rows without it (reversed, albumOnline false,
        // albumOnline reset) build on the previous row's event.
        e = {};
        e.albumOnline = true;
        QTest::newRow("albumOnline without album id") << e << "error";
        e = {};
        e.artistShortName = "prog";
        QTest::newRow("known short name") << e << "prog reversed";
        // With reversed set, the expected order is the file's own order 1, 2; without it the same
        // request yields 2, 1, so the default path reverses the list.
        e.reversed = true;
        QTest::newRow("known short name, reversed") << e << "prog";
        e = {};
        e.artistShortName = "nobody";
        // The short name decides before the artist does: "nobody" is not in the artist list, so
        // the request fails even though list "other" is served.
        e.artist = programme(13, "other");
        QTest::newRow("unknown short name wins over artist") << e << "error";
        e = {};
        e.artistShortName = "prog";
        // The name lookup wins over both the live artist and loadDp, and the result is still
        // reversed.
        e.artist = programme(1000, "live");
        e.loadDp = true;
        QTest::newRow("short name wins over artist") << e << "prog reversed";
        e = {};
        e.artist = programme(13, "other");
        e.loadDp = true;
        // Of artist, loadDp and albumId with albumOnline, all set at once, only the artist is
        // used.
        e.albumId = 9050;
        e.albumOnline = true;
        QTest::newRow("artist wins over loadDp") << e << "other reversed";
        e = {};
        // Id 1000 with short name live yields the single liveStreamSong, with no reversal.
        e.artist = programme(1000, "live");
        QTest::newRow("live stream") << e << "live";
        e = {};
        e.artist = programme(13, "other");
        // bookType 7 with a book and chapter set still goes the artist route; only the types in
        // bibleChapter_data are Bible requests.
        e.bookType = 7;
        e.bookId = 1;
        e.chapterId = 3;
        QTest::newRow("bookType 7 is not a Bible request") << e << "other reversed";
        e = {};
        // loadDp takes priority over the remote album and reads dp_all_songs.json from the shipped
        // assets.
        e.loadDp = true;
        e.albumId = 9050;
        e.albumOnline = true;
        QTest::newRow("loadDp wins over albumOnline") << e << "dp";
        e = {};
        e.albumId = 9050;
        e.albumOnline = true;
        QTest::newRow("remote album") << e << "remote album";
        // Both false and unset albumOnline read album 9050 from the shipped kes_otg list instead
        // of the catalogue host.
        e.albumOnline = false;
        QTest::newRow("asset album, albumOnline false") << e << "asset 9050";
        e.albumOnline.reset();
        QTest::newRow("asset album") << e << "asset 9050";
        e = {};
        // No all_missing_songs.json is served, so this fetch fails and the processor announces
        // SongError.
        e.artist = programme(14, "missing");
        QTest::newRow("programme list missing") << e << "error";
    }
    void listRequests()
    {
        QFETCH(FetchSong, event);
        QFETCH(QString, expected);
        const auto r = run(event);
        const QStringList names = r->states.names();
        // Failing rows are checked only by their state names; there is no SongLoaded to inspect.
        if (expected == "error") {
            QCOMPARE(names, kError);
            return;
        }
        QCOMPARE(names, kLoaded);
        const SongLoaded &loaded = r->states.last<SongLoaded>();
        // The programme is handed on only when it was looked up by name.
        QCOMPARE(loaded.artist.has_value(), event.artistShortName.has_value());
        // When a programme is handed on, it must be the one the short name named.
        if (loaded.artist)
            QCOMPARE(loaded.artist->shortName, *event.artistShortName);

        // The expected lists come from the same assets through the same parse and filter
        // functions, so these rows check which list was chosen and in what order, not the parsing
        // itself.
        const CdnSettings cdn = GlobalCdnConfig::snapshot();
        if (expected == "live") {
            QCOMPARE(loaded.songs, QList<Song> { liveStreamSong() });
        } else if (expected == "dp") {
            QCOMPARE(loaded.songs, parseSong(asset("dp_all_songs.json"), cdn));
        } else if (expected == "asset 9050") {
            const QList<Song> songs = filterSongByAlbumId(parseSong(asset("kes_otg_songs.json"), cdn), 9050);
            // This guards against an empty match: if the asset lost album 9050, the comparison
            // below would pass with an empty list.
            QCOMPARE(songs.size(), 12);
            QCOMPARE(loaded.songs, songs);
        } else {
            // "prog reversed" becomes "prog"; "remote album" has no such suffix, so it stays whole
            // and expects ids in file order 1, 2.
            const QString tag = expected.section(" reversed", 0, 0);
            // Both served lists use ids 1 and 2, so the title is what shows which file arrived.
            QCOMPARE(loaded.songs.first().title, tag);
            QCOMPARE(ids(loaded.songs),
                expected.endsWith(" reversed") ? (QList<qint64> { 2, 1 }) : (QList<qint64> { 1, 2 }));
        }
    }

    // Each Bible type has its own songs and albums asset, together with the album and category ids
    // the announcement must carry.
    void bibleChapter_data()
    {
        QTest::addColumn<qint64>("bookType");
        QTest::addColumn<QString>("songsFile");
        QTest::addColumn<QString>("albumsFile");
        QTest::addColumn<qint64>("albumId");
        QTest::addColumn<qint64>("categoryId");
        QTest::newRow("5 Verdell") << qint64(5) << "bible_verdell_songs.json"
                                   << "bible_verdell_albums.json" << qint64(5001) << qint64(505);
        QTest::newRow("6 ESV") << qint64(6) << "bible_esv_songs.json"
                               << "bible_esv_albums.json" << qint64(6001) << qint64(506);
        QTest::newRow("8 dramatised") << qint64(8) << "bible_xiju_songs.json"
                                      << "bible_xiju_albums.json" << qint64(8001) << qint64(508);
    }
    void bibleChapter()
    {
        QFETCH(qint64, bookType);
        QFETCH(QString, songsFile);
        QFETCH(QString, albumsFile);
        QFETCH(qint64, albumId);
        QFETCH(qint64, categoryId);
        FetchSong e;
        e.bookType = bookType;
        e.bookId = 1;
        e.chapterId = 3;
        // Three states are awaited here, because a chapter request ends with a return to SongEmpty
        // after BibleSongPlayed.
        const auto r = run(e, 3);
        const QStringList names = r->states.names();
        // After the chapter's audio the processor falls quiet again, so a
        // screen coming back does not reopen the player.
        QCOMPARE(names, (QStringList { "SongLoading", "BibleSongPlayed", "SongEmpty" }));
        // The live state matches the last recorded one, so a new observer sees SongEmpty, not the
        // played chapter.
        QVERIFY(std::holds_alternative<SongEmpty>(r->bloc->state()));

        const BibleSongPlayed &played = r->states.at<BibleSongPlayed>(1);
        const CdnSettings cdn = GlobalCdnConfig::snapshot();
        // The expected list is every episode of book 1 in the asset, not only the requested
        // chapter.
        const QList<Song> book = filterBibleSongsByBookId(parseSong(asset(songsFile), cdn), 1);
        QCOMPARE(played.songs, book);
        // The next line ties index 2 to chapter 3, so the index is checked as a position within
        // the list, not just as a number.
        QCOMPARE(played.index, 2);
        QCOMPARE(played.songs.at(played.index).chapterId, 3);
        QCOMPARE(played.album.id, albumId);
        QCOMPARE(played.album, filterAlbumById(parseAlbum(asset(albumsFile)), albumId));
        QCOMPARE(played.albumCategory.id, categoryId);
        // No request reached the test host: the chapter is answered entirely from the shipped
        // assets.
        QVERIFY(m_host.requests().isEmpty());
    }

    void bibleFailures_data()
    {
        QTest::addColumn<qint64>("bookId");
        QTest::addColumn<qint64>("chapterId");
        // Book 1 has no episode for chapter 51, book 67 has none at all, and chapter 0 is outside
        // the book; each must end in SongError.
        QTest::newRow("chapter without episode") << qint64(1) << qint64(51);
        QTest::newRow("book without episodes") << qint64(67) << qint64(1);
        QTest::newRow("chapter 0") << qint64(1) << qint64(0);
    }
    void bibleFailures()
    {
        QFETCH(qint64, bookId);
        QFETCH(qint64, chapterId);
        FetchSong e;
        e.bookType = 6;
        e.bookId = bookId;
        e.chapterId = chapterId;
        // A Bible request is a Bible request even with other fields set.
        e.artist = programme(1000, "live");
        // Only two states are awaited: loading then error, with no BibleSongPlayed and no return
        // to SongEmpty.
        const auto r = run(e);
        const QStringList names = r->states.names();
        QCOMPARE(names, kError);
    }

    // The announced index always names the chapter's episode inside the list.
    void bibleIndex_data()
    {
        QTest::addColumn<QList<Song>>("songs");
        QTest::addColumn<Song>("episode");
        QTest::addColumn<qint64>("index");
        // Here chapter n sits at index n-1, so chapter 3 is at index 2.
        const QList<Song> complete { chapterSong(1, 1), chapterSong(2, 2), chapterSong(3, 3) };
        QTest::newRow("one per chapter") << complete << chapterSong(3, 3) << qint64(2);
        // With chapter 2 absent, the list's chapters are 1, 3, 4, and chapter 3 is found at index
        // 1, its real position, not chapter minus one.
        QTest::newRow("chapter 2 missing")
            << QList<Song> { chapterSong(1, 1), chapterSong(3, 3), chapterSong(4, 4) } << chapterSong(3, 3)
            << qint64(1);
        // Two chapter-1 entries come first, which pushes chapter 2 to index 2.
        QTest::newRow("extra episode before")
            << QList<Song> { chapterSong(1, 1), chapterSong(9, 1), chapterSong(2, 2) } << chapterSong(2, 2)
            << qint64(2);
        // A single entry for chapter 5 sits at index 0, even though its chapter number lies beyond
        // the list's length.
        QTest::newRow("beyond the end")
            << QList<Song> { chapterSong(5, 5) } << chapterSong(5, 5) << qint64(0);
        QTest::newRow("chapter 0") << QList<Song> { chapterSong(7, 0), chapterSong(1, 1) }
                                   << chapterSong(7, 0) << qint64(0);
    }
    void bibleIndex()
    {
        QFETCH(QList<Song>, songs);
        QFETCH(Song, episode);
        QFETCH(qint64, index);
        QCOMPARE(SongBloc::bibleIndex(songs, episode), index);
    }

    void overlappingRequests()
    {
        TestHost::Answer slow = TestHost::Answer::json(ordinaryList("slow"));
        // The 600 ms delay makes the first request finish after the second, which has no delay.
        slow.delay = 600ms;
        m_host.serve(kJsonHost, "/all_slow_songs.json", slow);
        auto bloc = std::make_shared<SongBloc>();
        StateRecorder<SongState> states(*bloc);
        FetchSong first;
        first.artist = programme(15, "slow");
        FetchSong second;
        second.artist = programme(12, "prog");
        second.reversed = true;
        bloc->add(first);
        bloc->add(second);
        // Both SongLoading states come before either result, so the second request starts without
        // waiting for the first.
        QTRY_COMPARE(states.size(), 4);
        QCOMPARE(states.names(), (QStringList { "SongLoading", "SongLoading", "SongLoaded", "SongLoaded" }));
        // Results are announced in the order they arrive, not the order they were asked for: the
        // later prog request lands at position 2, and the slow one at 3.
        QCOMPARE(states.at<SongLoaded>(2).songs.first().title, QStringLiteral("prog"));
        QCOMPARE(states.at<SongLoaded>(3).songs.first().title, QStringLiteral("slow"));
    }

    void closedWhileWaiting_data()
    {
        QTest::addColumn<bool>("bible");
        QTest::newRow("programme list") << false;
        QTest::newRow("Bible chapter") << true;
    }
    void closedWhileWaiting()
    {
        QFETCH(bool, bible);
        // The slow answer matters only for the programme row; the Bible row (type 8, book 2,
        // chapter 1) reads shipped assets.
        TestHost::Answer slow = TestHost::Answer::json(ordinaryList("slow"));
        slow.delay = 300ms;
        m_host.serve(kJsonHost, "/all_slow_songs.json", slow);
        auto bloc = std::make_shared<SongBloc>();
        StateRecorder<SongState> states(*bloc);
        FetchSong e;
        if (bible) {
            e.bookType = 8;
            e.bookId = 2;
            e.chapterId = 1;
        } else {
            e.artist = programme(15, "slow");
        }
        bloc->add(e);
        // close() comes straight after add(), while the handler is still waiting.
        bloc->close();
        // Only the running handler still holds the processor.
        QTRY_COMPARE(bloc.use_count(), 1);
        // Nothing the handler produces after close() reaches observers: only the first SongLoading
        // was recorded.
        QCOMPARE(states.names(), QStringList { "SongLoading" });
        QVERIFY(std::holds_alternative<SongLoading>(bloc->state()));
    }
};

// A core application is enough, since nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestSongBloc)
#include "tst_song_bloc.moc"
