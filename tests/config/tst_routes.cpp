// The route table through a router filled by Routes::configureRoutes: which
// screen each route name yields with its argument missing, valid or broken,
// what the play route does to the play queue, the diagnostic page's text,
// and that the records reach their screens (seen in what those screens ask
// the HTTPS test host for). Fakes only at the audio-player seam.
#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "../providers/fake_audio_player.h"
#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "config/route_handlers.h"
#include "config/routes.h"
#include "navigation/navigator.h"
#include "navigation/router.h"
#include "page/player_page.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_detail_screen.h"
#include "screens/artist_detail_screen.h"
#include "screens/demo_page.h"
#include "screens/splash_page.h"
#include "json/json_reader.h"
#include "support/app_fixture.h"
#include "support/records.h"

using namespace catalogue_fixture;
using Answer = TestHost::Answer;

namespace {

// Programme record for the table and /p rows; its shortName "zdjt" is what /p?p=zdjt looks up and
// what names the episode file "/all_zdjt_songs.json" in the records rows.
const QString kProgramme
    = QString::fromUtf8("{\"id\":5,\"sort\":1,\"name\":\"真道讲台\",\"oneword\":\"w\",\"shortName\":\"zdjt\"}");
const QString kAlbum = QString::fromUtf8("{\"id\":321,\"name\":\"恩典之路\",\"songCount\":3}");
const QString kAlbumCategory = QString::fromUtf8("{\"id\":500,\"name\":\"讲道\",\"image\":\"c/500.jpg\"}");
// As the share links of the programme and album screens write them: every
// member, null for absent ones.
const QString kSharedProgramme = QString::fromUtf8("{\"id\":5,\"name\":\"真道讲台\",\"oneword\":\"w\",\"artMedium\":null,\"shortName\":\"zdjt\",\"artistCategoryId\":null,\"sort\":1,\"past\":null}");
// Every album member is written out, with nulls and artistId 0, so these rows check that a share
// link's full form still decodes into the album screen.
const QString kSharedAlbum = QString::fromUtf8("{\"id\":321,\"name\":\"恩典之路\",\"albumCategoryId\":null,\"songCount\":3,\"artistId\":0,\"artistName\":null,\"shortName\":null}");
// The song's path is on the loopback media host; the play test expects a play call with this kind
// of path and no other.
const QString kSong
    = QString::fromUtf8("{\"id\":7,\"path\":\"https://media.localhost/audio/ep7.mp3\",\"title\":\"第七篇\"}");

// What a generated page is, by its class.
QString kindOf(const QWidget *page)
{
    // The casts are tried in order and the first match names the page. A null page fails every
    // cast and the guarded objectName check, so it reads "something else".
    if (dynamic_cast<const SplashPage *>(page))
        return QStringLiteral("start screen");
    if (dynamic_cast<const DemoPage *>(page))
        return QStringLiteral("demo");
    if (dynamic_cast<const PlayPage *>(page))
        return QStringLiteral("player");
    if (dynamic_cast<const ArtistDetailScreen *>(page))
        return QStringLiteral("programme");
    if (dynamic_cast<const AlbumDetailScreen *>(page))
        return QStringLiteral("album");
    if (dynamic_cast<const AlbumCategoryDetailSliverScreen *>(page))
        return QStringLiteral("album category");
    // The empty route page has no class of its own here, so it is recognised only by its object
    // name.
    if (page && page->objectName() == QLatin1String("emptyRoutePage"))
        return QStringLiteral("empty page");
    return QStringLiteral("something else");
}

// Builds an expected Song through the app's own JSON reader and Song::fromJson, so comparisons go
// through Song equality rather than field by field.
Song songFrom(const QString &json)
{
    const auto document = json::Document::parse(json.toUtf8());
    return Song::fromJson(document->root());
}

// Gives each id its own path: episode(2) plays ".../old2.mp3". This lets a play call be traced
// back to the queue entry that was current.
Song episode(qint64 id)
{
    return records::song(id, std::nullopt, QStringLiteral("https://media.localhost/audio/old%1.mp3").arg(id));
}

} // namespace

// The host and router live for the whole run. App, model and navigator are rebuilt for each test
// by init and torn down by cleanup.
class TestRoutes : public QObject
{
    Q_OBJECT

    TestHost m_host;
    // Filled once in initTestCase and shared by generate() and the navigator's route generator.
    Router m_router;
    // Optional so that init can emplace a fresh app per test and cleanup can destroy it.
    std::optional<AppFixture> m_app;
    std::shared_ptr<SongModel> m_model;
    // A QPointer, since the navigator belongs to the app and goes null when the app is reset.
    QPointer<Navigator> m_navigator;

    // The static_cast relies on the app fixture installing the fake player behind the song model.
    FakeAudioPlayer *player() const { return static_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // The page of a route, owned by the caller. Pages that are not pushed
    // never run their set-up (the start screen's timer and mark).
    std::unique_ptr<QWidget> generate(const QString &routeName, PageTransition *transition = nullptr)
    {
        // The navigator is passed as the context. Ownership of route.page moves to the returned
        // unique_ptr.
        PageRoute route = m_router.generate(m_navigator.get(), routeName);
        if (transition)
            *transition = route.transition;
        return std::unique_ptr<QWidget>(route.page);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If the test host cannot start, the whole test case fails here before any route is
        // configured.
        QVERIFY(start(m_host));
        Routes::configureRoutes(m_router);
    }

    void init()
    {
        // Every host of the app on the test server, so nothing leaves loopback.
        resetEveryHost(m_host);

        // A navigator of 420 by 760 for the pushed pages of the play tests.
        m_app.emplace(AppParts().withNavigator(420, 760));
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        // Pushes resolve through the same router as generate(), so both paths use one route table.
        m_navigator->setRouteGenerator([this](QWidget *context, const QString &routeName) {
            return m_router.generate(context, routeName);
        });
    }

    void cleanup()
    {
        // The test's share of the model is dropped first, so it does not keep the model alive
        // after the app is gone.
        m_model.reset();
        m_app.reset();
    }

    void routeTable_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("kind");

        // Percent-encodes the whole value: with("/p", "p", "a b") gives "/p?p=a%20b".
        const auto with = [](const char *path, const char *name, const QString &value) {
            return QString::fromLatin1(path) + QLatin1Char('?') + QString::fromLatin1(name) + QLatin1Char('=')
                + QString::fromUtf8(QUrl::toPercentEncoding(value));
        };

        QTest::newRow("/") << "/"
                           << "start screen";
        QTest::newRow("/demo") << "/demo"
                               << "demo";
        // The result parameter never changes which screen /demo yields.
        QTest::newRow("/demo with result") << "/demo?result=1"
                                           << "demo";
        // Unlike the other record routes, /play with no argument still yields the player rather
        // than the start screen.
        QTest::newRow("/play without song") << "/play"
                                            << "player";
        QTest::newRow("/play") << with("/play", "song", kSong) << "player";
        QTest::newRow("/artist without artist") << "/artist"
                                                << "start screen";
        QTest::newRow("/artist") << with("/artist", "artist", kProgramme) << "programme";
        // Raw quotes and braces in the query still decode to the programme.
        QTest::newRow("/artist, JSON not encoded") << "/artist?artist=" + kProgramme << "programme";
        QTest::newRow("/p without p") << "/p"
                                      << "start screen";
        QTest::newRow("/p") << "/p?p=zdjt"
                            << "programme";
        // An empty or bare p still counts as given, while /album?album= below falls back to the
        // start screen.
        QTest::newRow("/p with an empty value") << "/p?p="
                                                << "programme";
        QTest::newRow("/p with a bare name") << "/p?p"
                                             << "programme";
        QTest::newRow("/album without a query") << "/album"
                                                << "start screen";
        // Only a parameter named album counts; albumId is ignored, so the album is treated as
        // missing.
        QTest::newRow("/album with another parameter") << "/album?albumId=321"
                                                       << "start screen";
        QTest::newRow("/album") << with("/album", "album", kAlbum) << "album";
        QTest::newRow("/albumCategory without albumCategory") << "/albumCategory"
                                                              << "start screen";
        QTest::newRow("/albumCategory")
            << with("/albumCategory", "albumCategory", kAlbumCategory) << "album category";

        // Present but not JSON of the record: the start screen, whatever the route.
        QTest::newRow("broken: empty value") << "/album?album="
                                             << "start screen";
        // left(20) stops two characters into the name, leaving the string and object unclosed.
        QTest::newRow("broken: cut short") << "/album?album=" + kAlbum.left(20) << "start screen";
        QTest::newRow("broken: an array") << "/artist?artist=[" + kProgramme + "]"
                                          << "start screen";
        // The id as a string rather than a number is rejected, so member types are checked.
        QTest::newRow("broken: id as text")
            << "/artist?artist={\"id\":\"5\",\"sort\":1,\"name\":\"a\",\"oneword\":\"w\",\"shortName\":\"a\"}"
            << "start screen";
        // Missing the image member is enough to reject the category.
        QTest::newRow("broken: key missing") << "/albumCategory?albumCategory={\"id\":500,\"name\":\"讲道\"}"
                                             << "start screen";
        // A broken song gives the start screen, not the player, though /play with no song gives
        // the player.
        QTest::newRow("broken: song") << "/play?song=not-json"
                                      << "start screen";
    }
    void routeTable()
    {
        QFETCH(QString, route);
        QFETCH(QString, kind);
        // Starting from None proves the route wrote SlideFromBottom.
        PageTransition transition = PageTransition::None;
        const std::unique_ptr<QWidget> page = generate(route, &transition);
        QCOMPARE(kindOf(page.get()), kind);
        // Every row, fallbacks to the start screen included, slides from the bottom.
        QCOMPARE(transition, PageTransition::SlideFromBottom);
    }

    void unknownPathShowsAnEmptyPage_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("unknown") << "/nope?x=1";
        QTest::newRow("prefix of a route") << "/albumCategor";
        // Paths match exactly and case-sensitively: neither "/albumCategor" nor "/Album" reaches a
        // real route.
        QTest::newRow("case matters") << "/Album?album={}";
    }
    void unknownPathShowsAnEmptyPage()
    {
        QFETCH(QString, route);
        // QTest fails the row if this debug line is not logged, so each unknown path must print
        // it.
        QTest::ignoreMessage(QtDebugMsg, "ROUTE WAS NOT FOUND !!!");
        // Starting from SlideFromBottom proves the empty page sets None.
        PageTransition transition = PageTransition::SlideFromBottom;
        const std::unique_ptr<QWidget> page = generate(route, &transition);
        QCOMPARE(kindOf(page.get()), QStringLiteral("empty page"));
        QCOMPARE(transition, PageTransition::None);
    }

    void playRouteReplacesTheQueueAndPlays()
    {
        // The current index is set to 2 so that the later reset to 0 is visible.
        m_model->setSongs({ episode(1), episode(2), episode(3) });
        m_model->setCurrentIndex(2);

        // "+" is a space, "%2B" a plus: the title reads "a+b c".
        const QString json
            = QString::fromUtf8("{\"id\":7,\"path\":\"https://media.localhost/audio/ep7.mp3\",\"title\":\"a%2Bb+c\"}");
        // The page is pushed rather than only generated, so the player runs its set-up, which
        // generate() skips.
        m_navigator->show();
        QVERIFY(m_navigator->pushNamed(QStringLiteral("/play?song=") + json));
        QCOMPARE(kindOf(m_navigator->currentPage()), QStringLiteral("player"));
        QVERIFY(static_cast<PlayPage *>(m_navigator->currentPage())->autoPlay());

        const Song expected = songFrom(
            QString::fromUtf8("{\"id\":7,\"path\":\"https://media.localhost/audio/ep7.mp3\",\"title\":\"a+b c\"}"));
        // The three queued episodes are replaced by the one decoded song.
        QCOMPARE(m_model->songs(), std::optional<QList<Song>>(QList<Song> { expected }));
        QCOMPARE(m_model->currentIndex(), qint64(0));
        QCOMPARE(m_model->currentSong()->title, std::optional<QString>(QStringLiteral("a+b c")));
        // Polled, since playing may begin only after the push returns.
        QTRY_VERIFY(m_model->isPlaying());
        // filter keeps the calls containing "play ". Exactly one is expected, for the new song's
        // path.
        QCOMPARE(player()->calls.filter(QStringLiteral("play ")),
            QStringList { QStringLiteral("play ") + expected.path });
    }

    void playRouteWithoutSongPlaysTheQueueAsItIs()
    {
        m_model->setSongs({ episode(1), episode(2) });
        m_model->setCurrentIndex(1);
        m_navigator->show();
        // With no song, the queue stays at two entries and index 1 plays episode(2).
        QVERIFY(m_navigator->pushNamed(QStringLiteral("/play")));
        QCOMPARE(kindOf(m_navigator->currentPage()), QStringLiteral("player"));
        QCOMPARE(m_model->length(), qint64(2));
        QCOMPARE(m_model->currentIndex(), qint64(1));
        QTRY_VERIFY(m_model->isPlaying());
        QCOMPARE(player()->calls.filter(QStringLiteral("play ")),
            QStringList { QStringLiteral("play ") + episode(2).path });
    }

    void brokenSongLeavesTheQueueAlone()
    {
        m_model->setSongs({ episode(1), episode(2) });
        m_model->setCurrentIndex(1);
        // A truncated object and a song with no path are both rejected.
        for (const QString &route : { QStringLiteral("/play?song={\"id\":7"),
                 QString::fromUtf8("/play?song={\"id\":7,\"title\":\"no path\"}") }) {
            // Only generated, never pushed. The start screen comes back and the queue is checked
            // afterwards.
            const std::unique_ptr<QWidget> page = generate(route);
            QCOMPARE(kindOf(page.get()), QStringLiteral("start screen"));
        }
        QCOMPARE(m_model->length(), qint64(2));
        QCOMPARE(m_model->currentIndex(), qint64(1));
        QCOMPARE(m_model->currentSong(), std::optional<Song>(episode(2)));
        // Waits 50 ms so any delayed start of playback would show before checking that nothing
        // played.
        QTest::qWait(50);
        QVERIFY(!m_model->isPlaying());
        QVERIFY(player()->calls.filter(QStringLiteral("play ")).isEmpty());
    }

    void demoPageText_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("text");
        // The message part is always empty here; only the playing flag and the result change.
        const QString head = QStringLiteral("songModel.isPlaying: false \n message:  \n result: ");
        QTest::newRow("no result") << "/demo" << head + QStringLiteral("null");
        QTest::newRow("result") << "/demo?result=ok" << head + QStringLiteral("ok");
        QTest::newRow("plus and escaped plus") << "/demo?result=a+b%2Bc" << head + QStringLiteral("a b+c");
        // An empty result shows nothing after "result: ", while a missing one shows "null".
        QTest::newRow("empty result") << "/demo?result=" << head;
        // When the parameter repeats, the first value wins.
        QTest::newRow("first of two") << "/demo?result=1&result=2" << head + QStringLiteral("1");
        QTest::newRow("Chinese, escaped")
            << "/demo?result=%E5%96%9C%E4%B9%90" << head + QStringLiteral("喜乐");
    }
    void demoPageText()
    {
        QFETCH(QString, route);
        QFETCH(QString, text);
        const std::unique_ptr<QWidget> page = generate(route);
        auto *label = page->findChild<QLabel *>(QStringLiteral("demoText"));
        QVERIFY(label);
        QCOMPARE(label->text(), text);
    }

    void demoPageFollowsTheQueue()
    {
        // The same page's label is re-read after each model change, so its text follows the
        // playing flag without being rebuilt.
        const std::unique_ptr<QWidget> page = generate(QStringLiteral("/demo?result=r"));
        auto *label = page->findChild<QLabel *>(QStringLiteral("demoText"));
        m_model->setPlaying(true);
        QCOMPARE(label->text(), QStringLiteral("songModel.isPlaying: true \n message:  \n result: r"));
        m_model->setPlaying(false);
        QCOMPARE(label->text(), QStringLiteral("songModel.isPlaying: false \n message:  \n result: r"));
    }

    // Each screen asks for what its record names: the record got there whole.
    void recordsReachTheirScreens_data()
    {
        QTest::addColumn<QString>("route");
        // An empty byte array means the row needs no programme list served.
        QTest::addColumn<QByteArray>("programmes"); // the programme list, when the route needs it
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("path");

        QTest::newRow("/artist from a share link: the programme's episodes")
            << "/artist?artist=" + kSharedProgramme << QByteArray() << kJsonHost << "/all_zdjt_songs.json";
        QTest::newRow("/p: found by short name, then its episodes")
            << "/p?p=zdjt" << QByteArray("[" + kProgramme.toUtf8() + "]") << kJsonHost
            << "/all_zdjt_songs.json";
        // An empty short name still builds a file name: "all_" + "" + "_songs.json" gives
        // "/all__songs.json".
        QTest::newRow("/p with an empty value: the empty short name")
            << "/p?p=" << QByteArray("[{\"id\":8,\"sort\":1,\"name\":\"无名\",\"oneword\":\"w\",\"shortName\":\"\"}]")
            << kJsonHost << "/all__songs.json";
        QTest::newRow("/album from a share link: the album's episode file")
            << "/album?album=" + kSharedAlbum << QByteArray() << kCatalogHost << "/321.json";
        QTest::newRow("/albumCategory: the albums of category 500") << "/albumCategory?albumCategory="
                + kAlbumCategory << QByteArray() << kCatalogHost << "/albums_vdl_otg.json";
    }
    void recordsReachTheirScreens()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, programmes);
        QFETCH(QString, host);
        QFETCH(QString, path);
        // Only the /p rows need the list: the screen looks up the short name in /artist.json on
        // the catalogue host.
        if (!programmes.isEmpty())
            m_host.serve(kCatalogHost, QStringLiteral("/artist.json"), Answer::json(programmes));

        const std::unique_ptr<QWidget> page = generate(route);
        // Anything but the start screen shows that the record was accepted.
        QVERIFY(kindOf(page.get()) != QLatin1String("start screen"));
        // Polled until the screen's request for its record's file reaches the test host.
        QTRY_VERIFY(!m_host.requestsTo(host, path).isEmpty());
    }
};

// Creates the application object the widgets need and runs every private slot as a test.
QTEST_MAIN(TestRoutes)
#include "tst_routes.moc"
