// The list processors: Loading then Loaded or Error for each kind, the
// archive's category step, overlapping events, and a processor closed while
// its request is still out.
#include <QtTest>

#include "blocs/album_bloc.h"
#include "blocs/album_category_bloc.h"
#include "blocs/artist_bloc.h"
#include "blocs/artist_category_bloc.h"
#include "blocs/artist_past_bloc.h"
#include "blocs/bible_book_bloc.h"
#include "blocs/bible_chapter_bloc.h"
#include "blocs/bible_verse_bloc.h"
#include "repositories/album_data_provider.h"
#include "repositories/catalogue_fixture.h"
#include "state_recorder.h"
#include "support/await.h"
#include "utils/album_filter.h"
#include "utils/parse_list.h"

// Registered so Answer can be a column type and be read with QFETCH.
Q_DECLARE_METATYPE(TestHost::Answer)

using namespace catalogue_fixture;
using namespace std::chrono_literals;

namespace {

// The two states every successful album fetch announces, in order.
const QStringList kAlbumDone { "AlbumLoading", "AlbumLoaded" };

// A two-entry archive as JSON: the given first entry, then a fixed older entry whose single album
// has category 402; the rows below show the category step looks only at the first entry.
QByteArray archive(const QByteArray &firstEntry)
{
    return "[" + firstEntry
        + R"(,{"id":2,"title":"older","albums":[{"id":9,"name":"o","songCount":1,"albumCategoryId":402}]}])";
}

} // namespace

class TestCatalogueBlocs : public QObject
{
    Q_OBJECT

    TestHost m_host;

private Q_SLOTS:
    // Starts the test host through the catalogue fixture; init resets it before each test.
    void initTestCase() { QVERIFY(start(m_host)); }
    void init() { reset(m_host); }

    // whole marks the edition categories, whose local lists must come back unchanged; the other
    // rows are filtered by category, 401 from a local file and 1001, with no file, from the served
    // remote list.
    void albumLists_data()
    {
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("whole");
        QTest::newRow("505 Verdell edition") << qint64(505) << "bible_verdell_albums.json" << true;
        QTest::newRow("506 ESV edition") << qint64(506) << "bible_esv_albums.json" << true;
        QTest::newRow("508 dramatised edition") << qint64(508) << "bible_xiju_albums.json" << true;
        QTest::newRow("401 crvn category") << qint64(401) << "albums_crvn.json" << false;
        QTest::newRow("1001 remote category") << qint64(1001) << "" << false;
    }
    void albumLists()
    {
        QFETCH(qint64, categoryId);
        QFETCH(QString, file);
        QFETCH(bool, whole);
        // Served in every row; for category 1001 the expected albums are parsed from it.
        const QByteArray remote = sampleRemote("albums_vdl_otg.json");
        m_host.serve(kCatalogHost, "/albums_vdl_otg.json", TestHost::Answer::json(remote));
        const QList<Album> source = file.isEmpty() ? json::parseList<Album>(remote) : parseAlbum(asset(file));

        auto bloc = std::make_shared<AlbumBloc>();
        // Before any event the processor holds its Empty state.
        QVERIFY(std::holds_alternative<AlbumEmpty>(bloc->state()));
        // Attached before the event so the Loading state is captured too.
        StateRecorder<AlbumState> states(*bloc);
        bloc->add(FetchAlbum { categoryId });
        QTRY_COMPARE(states.names(), kAlbumDone);
        const QList<Album> &albums = states.last<AlbumLoaded>().albums;
        QVERIFY(!albums.isEmpty());
        // The edition lists come whole, hidden albums and file order kept.
        QCOMPARE(albums, whole ? source : filterAlbumByCategoryId(source, categoryId));
        QVERIFY(std::holds_alternative<AlbumLoaded>(bloc->state()));
    }

    // Three broken answers for each of three processors: a server error, an HTML page, and a JSON
    // element whose id is a string.
    void failures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<TestHost::Answer>("answer");
        for (const char *kind : { "album", "artist", "artistCategory" }) {
            QTest::addRow("%s status 500", kind) << kind << TestHost::Answer::withStatus(500);
            QTest::addRow("%s html", kind) << kind << TestHost::Answer::text("<p>down</p>", "text/html");
            QTest::addRow("%s bad element", kind) << kind << TestHost::Answer::json(R"([{"id":"1"}])");
        }
    }
    void failures()
    {
        QFETCH(QString, kind);
        QFETCH(TestHost::Answer, answer);
        // The broken answer goes out as the fallback, so whichever URL the processor asks receives
        // it.
        m_host.setFallback(answer);
        QStringList names;
        if (kind == "album") {
            auto bloc = std::make_shared<AlbumBloc>();
            StateRecorder<AlbumState> states(*bloc);
            bloc->add(FetchAlbum { 1001 });
            // Two states: Loading, then the outcome.
            QTRY_COMPARE(states.size(), 2);
            names = states.names();
        } else if (kind == "artist") {
            auto bloc = std::make_shared<ArtistBloc>();
            StateRecorder<ArtistState> states(*bloc);
            bloc->add(FetchArtist { 1 });
            QTRY_COMPARE(states.size(), 2);
            names = states.names();
        } else {
            auto bloc = std::make_shared<ArtistCategoryBloc>();
            StateRecorder<ArtistCategoryState> states(*bloc);
            bloc->add(FetchArtistCategory {});
            QTRY_COMPARE(states.size(), 2);
            names = states.names();
        }
        // Restores the 404 fallback before comparing.
        m_host.setFallback(TestHost::Answer::withStatus(404));
        // Capitalises the kind to form the state names: artistCategory gives ArtistCategoryLoading
        // and ArtistCategoryError.
        const QString prefix = kind.at(0).toUpper() + kind.mid(1);
        QCOMPARE(names, (QStringList { prefix + "Loading", prefix + "Error" }));
    }

    void albumCategories()
    {
        auto bloc = std::make_shared<AlbumCategoryBloc>();
        StateRecorder<AlbumCategoryState> states(*bloc);
        // Asked as 508, 505, 506; the loaded categories are expected as 505, 506, 508.
        bloc->add(FetchAlbumCategory { { 508, 505, 506 } });
        QTRY_COMPARE(states.names(), (QStringList { "AlbumCategoryLoading", "AlbumCategoryLoaded" }));
        QList<qint64> ids;
        for (const AlbumCategory &c : states.last<AlbumCategoryLoaded>().albumCategories)
            ids << c.id;
        QCOMPARE(ids, (QList<qint64> { 505, 506, 508 }));
    }

    void programmeCategoriesAndProgrammes()
    {
        // One category is served, yet three are expected in the loaded list.
        m_host.serve(kCatalogHost, "/artistCategory.json",
            TestHost::Answer::json(R"([{"id":3,"sort":1,"name":"c"}])"));
        auto categories = std::make_shared<ArtistCategoryBloc>();
        StateRecorder<ArtistCategoryState> categoryStates(*categories);
        categories->add(FetchArtistCategory {});
        QTRY_COMPARE(
            categoryStates.names(), (QStringList { "ArtistCategoryLoading", "ArtistCategoryLoaded" }));
        QCOMPARE(categoryStates.last<ArtistCategoryLoaded>().artistCategories.size(), 3);

        // The daily updates need no request.
        auto artists = std::make_shared<ArtistBloc>();
        // Artist category 99 yields 30 artists, and the host still records only the earlier
        // category request.
        StateRecorder<ArtistState> artistStates(*artists);
        artists->add(FetchArtist { 99 });
        QTRY_COMPARE(artistStates.names(), (QStringList { "ArtistLoading", "ArtistLoaded" }));
        QCOMPARE(artistStates.last<ArtistLoaded>().artists.size(), 30);
        QCOMPARE(m_host.requests().size(), 1);
    }

    // Each row gives the archive answer, whether the processor ends Loaded, and the category id
    // expected on the result.
    void archiveCategoryStep_data()
    {
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<qint64>("categoryId"); // -1: no category
        QTest::newRow("entry's own category") << TestHost::Answer::json(archive(
            R"({"id":1,"title":"t","albums":[{"id":3,"name":"x","songCount":1,"albumCategoryId":401}],"albumCategory":{"id":4,"name":"own","image":"i.png"}})"))
                                              << true << qint64(4);
        QTest::newRow("category of the first album") << TestHost::Answer::json(archive(
            R"({"id":1,"title":"t","albums":[{"id":3,"name":"x","songCount":1,"albumCategoryId":401},{"id":4,"name":"y","songCount":1,"albumCategoryId":403}]})"))
                                                     << true << qint64(401);
        // An album without a category id, or with one not found such as 123456, ends in Error
        // rather than Loaded without a category.
        QTest::newRow("first album without category") << TestHost::Answer::json(
            archive(R"({"id":1,"title":"t","albums":[{"id":3,"name":"x","songCount":1}]})"))
                                                      << false << qint64(-1);
        QTest::newRow("unknown category") << TestHost::Answer::json(archive(
            R"({"id":1,"title":"t","albums":[{"id":3,"name":"x","songCount":1,"albumCategoryId":123456}]})"))
                                          << false << qint64(-1);
        // An entry without albums, or no entry at all, still loads with no category; a missing
        // archive (404) is an Error.
        QTest::newRow("first entry without albums")
            << TestHost::Answer::json(archive(R"({"id":1,"title":"t","albums":[]})")) << true << qint64(-1);
        QTest::newRow("empty archive") << TestHost::Answer::json("[]") << true << qint64(-1);
        QTest::newRow("no archive") << TestHost::Answer::withStatus(404) << false << qint64(-1);
    }
    void archiveCategoryStep()
    {
        QFETCH(TestHost::Answer, answer);
        QFETCH(bool, loaded);
        QFETCH(qint64, categoryId);
        m_host.serve(kCatalogHost, "/prog_albums.json", answer);
        auto bloc = std::make_shared<ArtistPastBloc>();
        StateRecorder<ArtistPastState> states(*bloc);
        bloc->add(FetchArtistPast { "prog" });
        QTRY_COMPARE(states.size(), 2);
        QCOMPARE(states.names(),
            (QStringList { "ArtistPastLoading", loaded ? "ArtistPastLoaded" : "ArtistPastError" }));
        if (!loaded)
            return;
        const ArtistPastLoaded &result = states.last<ArtistPastLoaded>();
        // A category is present exactly when the row expects one.
        QCOMPARE(result.albumCategory.has_value(), categoryId >= 0);
        if (categoryId >= 0)
            QCOMPARE(result.albumCategory->id, categoryId);
        // For 401 the category must equal the one filtered from the local category list, not just
        // share its id.
        if (categoryId == 401) {
            const QList<AlbumCategory> all = parseAlbumCategory(asset("albumCategory.json"));
            QCOMPARE(*result.albumCategory, filterAlbumCategoryByCategoryId(all, 401));
        }
    }

    // Three processors run at once, and one of them gets two overlapping verse events.
    void bibleLists()
    {
        auto books = std::make_shared<BibleBookBloc>();
        auto chapters = std::make_shared<BibleChapterBloc>();
        auto verses = std::make_shared<BibleVerseBloc>();
        StateRecorder<BibleBookState> bookStates(*books);
        StateRecorder<BibleChapterState> chapterStates(*chapters);
        StateRecorder<BibleVerseState> verseStates(*verses);
        books->add(FetchBibleBook { true });
        chapters->add(FetchBibleChapter { 1 });
        verses->add(FetchBibleVerse { 1, 1 });
        verses->add(FetchBibleVerse { 1, 51 });
        QTRY_COMPARE(bookStates.names(), (QStringList { "BibleBookLoading", "BibleBookLoaded" }));
        QTRY_COMPARE(chapterStates.names(), (QStringList { "BibleChapterLoading", "BibleChapterLoaded" }));
        // Four verse states: two Loading, then the two results.
        QTRY_COMPARE(verseStates.size(), 4);
        QCOMPARE(bookStates.last<BibleBookLoaded>().bibleBooks.size(), 27);
        QCOMPARE(chapterStates.last<BibleChapterLoaded>().bibleChapters.size(), 50);
        // Both requests were out together; each announces its own result.
        QCOMPARE(verseStates.names(),
            (QStringList {
                "BibleVerseLoading", "BibleVerseLoading", "BibleVerseLoaded", "BibleVerseLoaded" }));
        QList<qsizetype> sizes { verseStates.at<BibleVerseLoaded>(2).bibleVerses.size(),
            verseStates.at<BibleVerseLoaded>(3).bibleVerses.size() };
        // Sorted because the two verse answers can arrive in either order; one yields 31 verses,
        // the other none.
        std::sort(sizes.begin(), sizes.end());
        QCOMPARE(sizes, (QList<qsizetype> { 0, 31 }));
    }

    // The slow answer is delayed 600 ms, so the fast result is announced first; the processor's
    // final state is the slow result, the last one announced.
    void overlappingEventsAnnounceInArrivalOrder()
    {
        TestHost::Answer slow = TestHost::Answer::json(R"([{"id":1,"title":"slow","albums":[]}])");
        slow.delay = 600ms;
        m_host.serve(kCatalogHost, "/slow_albums.json", slow);
        m_host.serve(kCatalogHost, "/fast_albums.json",
            TestHost::Answer::json(R"([{"id":1,"title":"fast","albums":[]}])"));
        auto bloc = std::make_shared<ArtistPastBloc>();
        StateRecorder<ArtistPastState> states(*bloc);
        bloc->add(FetchArtistPast { "slow" });
        bloc->add(FetchArtistPast { "fast" });
        QTRY_COMPARE(states.size(), 4);
        QCOMPARE(states.names(),
            (QStringList {
                "ArtistPastLoading", "ArtistPastLoading", "ArtistPastLoaded", "ArtistPastLoaded" }));
        QCOMPARE(states.at<ArtistPastLoaded>(2).artistPasts.first().title, QStringLiteral("fast"));
        QCOMPARE(states.at<ArtistPastLoaded>(3).artistPasts.first().title, QStringLiteral("slow"));
        QCOMPARE(std::get<ArtistPastLoaded>(bloc->state()).artistPasts.first().title, QStringLiteral("slow"));
    }

    // Loading is announced synchronously by add; after close, the still running handler keeps the
    // processor alive and fills the cache, but its result reaches no listener.
    void closedWhileWaitingAnnouncesNothing()
    {
        TestHost::Answer slow = TestHost::Answer::json(
            R"([{"id":1,"sort":1,"name":"n","artistCategoryId":1,"oneword":"w","shortName":"s"}])");
        slow.delay = 300ms;
        m_host.serve(kCatalogHost, "/artist.json", slow);
        auto bloc = std::make_shared<ArtistBloc>();
        int announced = 0;
        QObject context;
        bloc->listen(&context, [&](const ArtistState &) { ++announced; });
        bloc->add(FetchArtist { 1 });
        QCOMPARE(announced, 1); // Loading
        bloc->close();
        // Weak handle to watch the processor outlive the test's own pointer.
        std::weak_ptr<ArtistBloc> alive = bloc;
        bloc.reset();
        // The request still completes (it fills the cache) and keeps its
        // processor alive until then; nothing is announced.
        QVERIFY(!alive.expired());
        QTRY_VERIFY(!cachedArtists().isEmpty());
        QTRY_VERIFY(alive.expired());
        QCOMPARE(announced, 1);
    }

    // Closed before the delayed answer arrives, the processor keeps Loading even after the request
    // completes.
    void closedProcessorKeepsItsLastState()
    {
        TestHost::Answer slow = TestHost::Answer::json("[]");
        slow.delay = 200ms;
        m_host.serve(kCatalogHost, "/prog_albums.json", slow);
        auto bloc = std::make_shared<ArtistPastBloc>();
        bloc->add(FetchArtistPast { "prog" });
        bloc->close();
        // Only the handler still holds the processor; when it lets go, the
        // request has completed.
        QTRY_COMPARE(bloc.use_count(), 1);
        QCOMPARE(m_host.requestsTo("/prog_albums.json").size(), 1);
        QVERIFY(std::holds_alternative<ArtistPastLoading>(bloc->state()));
    }
};

// Runs the test object with a core application only, no GUI.
QTEST_GUILESS_MAIN(TestCatalogueBlocs)
#include "tst_catalogue_blocs.moc"
