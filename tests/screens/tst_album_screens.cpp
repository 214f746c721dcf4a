// The album screens offscreen, on the real processors, repositories and
// play queue, against the real HTTPS test host (catalogue lists, episode
// files, images, audio, the short-link and count services), with fakes
// only at the plug-in seams (audio player, share sheet, URL launcher):
// what each page shows in each state, the category grid's columns, the
// collapsing header, the room the album list keeps for the floating
// record, the album share address, the episode rows' controls and
// downloads, and the queue a tapped row leaves behind.
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

#include "../providers/fake_audio_player.h"
#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "blocs/album_bloc.h"
#include "blocs/album_category_bloc.h"
#include "blocs/song_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/downloads_file_saver.h"
#include "qt/images/qt_network_image_cache.h"
#include "repositories/catalogue_fixture.h"
#include "scope/scope.h"
#include "screens/album_card.h"
#include "screens/album_card_list.h"
#include "screens/album_category_detail_sliver_page.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_category_grid.h"
#include "screens/album_category_header.h"
#include "screens/album_category_item.h"
#include "screens/album_category_page.h"
#include "screens/album_category_screen.h"
#include "screens/album_detail_page.h"
#include "screens/album_detail_screen.h"
#include "widgets/elided_label.h"
#include "screens/player/app_bar_record.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_downloads.h"
#include "screens/song_html_text_page.h"
#include "screens/song_item.h"
#include "screens/song_item_list.h"
#include "support/app_fixture.h"
#include "support/fake_share_sheet.h"
#include "support/records.h"
#include "support/test_host.h"
#include "utils/path_resolution.h"
#include "widgets/error_label.h"
#include "widgets/network_avatar.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"
#include "widgets/toast_layer.h"

using namespace catalogue_fixture;
using namespace std::chrono_literals;
using Answer = TestHost::Answer;
using Json = nlohmann::json;
using Text = std::optional<QString>;

namespace {

// Host names on the test host: kImg serves category pictures, kMedia the episode audio, kCount the
// usage marks and kTiny the short links; init points the global CDN settings at the image and
// short-link hosts.
const QString kImg = QStringLiteral("img.localhost");
const QString kMedia = QStringLiteral("media.localhost");
const QString kCount = QStringLiteral("count.cdn.localhost");
const QString kTiny = QStringLiteral("tiny.localhost");
// The one album list file on the catalogue host; it holds albums of several categories, and the
// album page keeps only those of its own category, as categoriesToAlbumsToEpisodes shows with
// album 15 of category 4001.
const QString kVdl = QStringLiteral("/albums_vdl_otg.json");
// Usage-mark paths on the count host; init answers each with an empty object, so a test can count
// requests to a path to learn whether a mark was sent.
const QString kPlayedMark = QStringLiteral("/api/app/song/mark-song-played");
const QString kDownloadedMark = QStringLiteral("/api/app/song/mark-song-downloaded");
const QString kSharedMark = QStringLiteral("/api/app/song/mark-song-shared");
// The text the category and episode pages show on error, in red; the album page shows
// StateView::defaultErrorText instead.
const QString kError = QStringLiteral("Something went wrong");

// The three categories of the home screen's album tab, as the app's
// category file has them.
const QList<qint64> kHomeIds { 4000, 4001, 4002 };
const QStringList kHomeNames { QStringLiteral("讲道信息"), QStringLiteral("灵修默想"),
    QStringLiteral("诗歌赞美") };

AlbumCategory sermons()
{
    return AlbumCategory { 4000, QStringLiteral("讲道信息"), QStringLiteral("cat/4000.png") };
}

// One entry as the album list file has it; the name comes from the id, so album 12 is named 专辑12,
// the title the detail bar shows once that card is tapped.
Json albumJson(qint64 id, qint64 categoryId, qint64 sort, qint64 songCount)
{
    return Json { { "id", id }, { "name", QStringLiteral("专辑%1").arg(id).toStdString() },
        { "albumCategoryId", categoryId }, { "sort", sort }, { "songCount", songCount } };
}

// An album record placed in category 4000, the category sermons() returns, so detail pages opened
// with it agree with that category.
Album album(qint64 id, const QString &name, qint64 songCount = 5)
{
    return records::with(records::album(id, name, songCount), [](Album &a) { a.albumCategoryId = 4000; });
}

QByteArray dump(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Encodes the image as PNG in memory and serves the bytes as image/png, so a test decides every
// pixel the header gets.
Answer pngAnswer(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save, or the PNG bytes never reach the array.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return Answer::text(bytes, "image/png");
}

// A processor whose states the test announces.
template <typename B> class Scripted : public B
{
public:
    // Sends a state through the processor's own emit, so a page receives exactly the state a test
    // picks and no request is involved.
    void announce(typename B::StateType state) { this->emitState(std::move(state)); }
};

// Labels with text that show in the state part of a page, outside its
// loaded view.
QStringList shownTexts(StateView *states)
{
    // Only visible labels with text count, so faces that are hidden add nothing; labels inside the
    // loaded view are skipped because cards and rows carry texts of their own.
    QStringList texts;
    for (QLabel *label : states->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty() && !states->loadedView()->isAncestorOf(label))
            texts << label->text();
    }
    return texts;
}

// The tap point for a row or card: the centre of its child labelled titleLabel, taken from that
// label's geometry.
QPoint titleSpot(QWidget *row)
{
    return row->findChild<QLabel *>(QStringLiteral("titleLabel"))->geometry().center();
}

// The widget's rectangle in its top-level window's coordinates, so widgets with different parents,
// such as a card inside the list and the record floating over the page, can be tested for overlap
// or matched against childAt.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Kind selects the page pagesShowEachState builds. Given selects the state its scripted processor
// announces: Empty announces nothing for categories and albums but SongEmpty for episodes, and
// LoadedNone is used only for albums.
enum class Kind { Categories, Albums, Episodes };
enum class Given { Empty, Loading, Loaded, LoadedNone, Error };

} // namespace

// Registered with QMetaType so that QTest data columns and QFETCH can hold these types.
Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Given)
Q_DECLARE_METATYPE(Album)
Q_DECLARE_METATYPE(Text)

class TestAlbumScreens : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Temporary root handed to the path provider; downloads() is a folder under it, where saved
    // episodes are expected and which init empties.
    QTemporaryDir m_root;
    // Installed once for the whole run; init clears what they recorded, so each test sees only its
    // own share and launch calls.
    FakeUrlLauncher *m_launcher = nullptr;
    FakeShareSheet *m_shareSheet = nullptr;
    // The app under test, built afresh by init for every test function and data row and destroyed
    // by cleanup.
    std::optional<AppFixture> m_app;
    // The play queue the app uses; tests set a queue through it and read back what a tapped row
    // left in it.
    std::shared_ptr<SongModel> m_model;
    // Guarded, so it turns null once cleanup destroys the app that owns the navigator.
    QPointer<Navigator> m_navigator;

    QString downloads() const { return m_root.filePath(QStringLiteral("downloads")); }

    // An album episode: no programme, an album title, audio on the media host.
    Json songJson(qint64 id, const QString &albumtitle) const
    {
        // The audio path is absolute on the media host: id 500 gives <media origin>/a/500.mp3, the
        // path tappingARowFillsTheQueue expects the player to play.
        return Json { { "id", id }, { "albumtitle", albumtitle.toStdString() },
            { "path", (m_host.origin(kMedia) + QStringLiteral("/a/%1.mp3").arg(id)).toStdString() } };
    }
    // Consecutive ids from firstId, with album titles 第1课, 第2课 and so on; songsJson(1200, 2) gives
    // ids 1200 and 1201.
    Json songsJson(qint64 firstId, int count) const
    {
        Json list = Json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(songJson(firstId + i, QStringLiteral("第%1课").arg(i + 1)));
        return list;
    }
    // An episode of album 12 with album title 第一课, no title and no programme, so an album row
    // shows 第一课 as its title and share author; tests override fields as needed.
    Song song(qint64 id) const
    {
        Song s;
        s.id = id;
        s.albumId = 12;
        s.albumtitle = QStringLiteral("第一课");
        s.path = m_host.origin(kMedia) + QStringLiteral("/a/%1.mp3").arg(id);
        return s;
    }

    // Pushes with no transition, so the page is current at once; returning the page lets a call be
    // chained, as in push(list)->setSongs.
    template <typename W> W *push(W *page)
    {
        m_navigator->push(PageRoute { page, QString(), PageTransition::None });
        return page;
    }
    // Tests wait on this after a tap has pushed a page, before reading the current page or its
    // geometry.
    bool settled() const { return !m_navigator->isInTransition(); }

    // The page a screen wraps, or null when that page is of another type.
    template <typename Page> static Page *pageOf(BlocScreenBase *screen)
    {
        return qobject_cast<Page *>(screen->page());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Factories are registered before any screen is built, including the screens that taps
        // push.
        registerScreenFactories();
        QVERIFY(start(m_host));
        QVERIFY(m_root.isValid());
        m_shareSheet = FakeShareSheet::install();
        m_launcher = FakeUrlLauncher::install();
        // Path provider rooted at the temporary folder, the file saver and the image cache stay
        // registered for the whole run and are cleared only in cleanupTestCase.
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("PathProviderPlugin"), std::make_unique<TempPathProvider>(m_root.path()));
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("FileSaverPlugin"), std::make_unique<DownloadsFileSaver>());
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("NetworkImageCachePlugin"), std::make_unique<QtNetworkImageCache>());
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void init()
    {
        // Each test starts from a reset host and then serves only its own answers.
        reset(m_host);
        // The CDN settings are global. img and tinyUrl point at the test host, so pictures and
        // short links are fetched from it; webAppUrl and html only go into addresses, the album
        // share address and a row's web page link.
        CdnSettings &cdn = GlobalCdnConfig::settings();
        cdn.img = m_host.hostPort(kImg);
        cdn.dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        cdn.tinyUrl = m_host.hostPort(kTiny);
        cdn.webAppUrl = QStringLiteral("web.localhost");
        cdn.html = QStringLiteral("html.localhost");
        // Any mark a page sends gets an answer, and the request is logged for counting.
        for (const QString &mark : { kPlayedMark, kDownloadedMark, kSharedMark })
            m_host.serve(kCount, mark, Answer::json("{}"));
        m_shareSheet->calls.clear();
        m_launcher->launched.clear();
        // The folder is emptied so the download tests list only the file they saved themselves.
        QDir(downloads()).removeRecursively();

        // A fresh app 480 by 800 with a navigator and a toast layer; the header width of 480 in
        // headerShowsTheBlurredVeiledPicture depends on this size.
        m_app.emplace(AppParts().withNavigator(480, 800).withToasts());
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        // Showing must succeed before any test measures geometry or clicks.
        QVERIFY(m_app->show());
    }
    void cleanup()
    {
        // The test's own reference to the model is dropped first, then the app, so no queue
        // outlives the test.
        m_model.reset();
        m_app.reset();
    }

    // Every page in every state of its processor: spinner, loaded view,
    // and the texts it shows (only those the pages are meant to show).
    void pagesShowEachState_data()
    {
        // spinner and loaded tell whether the spinner and the loaded view are visible; text is the
        // single label expected in the state part, empty for none.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Given>("given");
        QTest::addColumn<bool>("spinner");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("text");

        QTest::newRow("categories, before any state")
            << Kind::Categories << Given::Empty << false << false << "";
        QTest::newRow("categories, loading") << Kind::Categories << Given::Loading << true << false << "";
        QTest::newRow("categories, loaded") << Kind::Categories << Given::Loaded << false << true << "";
        QTest::newRow("categories, error") << Kind::Categories << Given::Error << false << false << kError;
        QTest::newRow("albums, before any state") << Kind::Albums << Given::Empty << false << false << "";
        QTest::newRow("albums, loading") << Kind::Albums << Given::Loading << true << false << "";
        QTest::newRow("albums, loaded") << Kind::Albums << Given::Loaded << false << true << "";
        QTest::newRow("albums, loaded without albums")
            << Kind::Albums << Given::LoadedNone << false << false << "No albums";
        // The album page's error state brings no text, so the state view's default words show.
        QTest::newRow("albums, error: the default words")
            << Kind::Albums << Given::Error << false << false << StateView::defaultErrorText;
        QTest::newRow("episodes, before any state") << Kind::Episodes << Given::Empty << false << false << "";
        QTest::newRow("episodes, loading") << Kind::Episodes << Given::Loading << true << false << "";
        QTest::newRow("episodes, loaded") << Kind::Episodes << Given::Loaded << false << true << "";
        QTest::newRow("episodes, error") << Kind::Episodes << Given::Error << false << false << kError;
    }
    void pagesShowEachState()
    {
        QFETCH(Kind, kind);
        QFETCH(Given, given);
        QFETCH(bool, spinner);
        QFETCH(bool, loaded);
        QFETCH(QString, text);

        // A bare window with a Scope stands in for the app: the page takes its processor from the
        // scope, so the scripted one provided there drives it.
        QWidget window;
        window.resize(480, 800);
        auto *scope = new Scope(&window);
        QWidget *page = nullptr;
        StateView *states = nullptr;
        // Counts the loaded view's items for the kind built, checked to be 2 when the loaded view
        // shows.
        std::function<int()> rows;
        switch (kind) {
        case Kind::Categories: {
            auto bloc = std::make_shared<Scripted<AlbumCategoryBloc>>();
            scope->provideValue<AlbumCategoryBloc>(bloc);
            auto *categories = new AlbumCategoryPage(&window);
            page = categories;
            states = categories->states();
            rows = [categories] { return int(categories->grid()->tiles().size()); };
            // Two categories, so a loaded grid has exactly two tiles.
            const QList<AlbumCategory> some { sermons(),
                AlbumCategory { 4001, kHomeNames[1], "cat/4001.png" } };
            // With Given::Empty nothing is announced and the page stays in its first state.
            if (given == Given::Loading)
                bloc->announce(AlbumCategoryLoading {});
            else if (given == Given::Loaded)
                bloc->announce(AlbumCategoryLoaded { some });
            else if (given == Given::Error)
                bloc->announce(AlbumCategoryError {});
            break;
        }
        case Kind::Albums: {
            auto bloc = std::make_shared<Scripted<AlbumBloc>>();
            scope->provideValue<AlbumBloc>(bloc);
            auto *albums = new AlbumCategoryDetailSliverPage(sermons(), &window);
            page = albums;
            states = albums->states();
            rows = [albums] { return int(albums->albumList()->count()); };
            if (given == Given::Loading)
                bloc->announce(AlbumLoading {});
            else if (given == Given::Loaded)
                bloc->announce(AlbumLoaded { { album(1, "甲"), album(2, "乙") } });
            else if (given == Given::LoadedNone)
                bloc->announce(AlbumLoaded {});
            else if (given == Given::Error)
                bloc->announce(AlbumError {});
            break;
        }
        case Kind::Episodes: {
            auto bloc = std::make_shared<Scripted<SongBloc>>();
            scope->provideValue<SongBloc>(bloc);
            // The page asks for its album at once; nothing serves it, so
            // that request ends in an error before the test takes over.
            auto *episodes = new AlbumDetailPage(album(77, "丙"), sermons(), &window);
            page = episodes;
            states = episodes->states();
            rows = [episodes] { return int(episodes->songList()->count()); };
            // Waiting for that first error makes the state announced next the last one the page
            // receives.
            QTRY_COMPARE(states->face(), StateView::Face::Error);
            if (given == Given::Empty)
                bloc->announce(SongEmpty {});
            else if (given == Given::Loading)
                bloc->announce(SongLoading {});
            else if (given == Given::Loaded)
                bloc->announce(SongLoaded { { song(1), song(2) }, std::nullopt });
            else if (given == Given::Error)
                bloc->announce(SongError {});
            break;
        }
        }
        // A zero-margin layout makes the page fill the window; the header and band positions
        // checked below rely on that.
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QCOMPARE(states->spinner()->isVisible(), spinner);
        QCOMPARE(states->loadedView()->isVisible(), loaded);
        if (loaded)
            QCOMPARE(rows(), 2);
        // At most one text may show: a stray label in a face that should be silent fails here.
        QCOMPARE(shownTexts(states), text.isEmpty() ? QStringList {} : QStringList { text });
        // Only the kError rows check the colour; the album page's default words are not compared
        // against it.
        if (text == kError)
            QCOMPARE(states->errorLabel()->color(), ErrorLabel::red());
        if (kind == Kind::Albums && !loaded) {
            // Below the expanded header, in a band 300 high.
            QCOMPARE(states->geometry().top(), AlbumCategoryHeader::expandedHeight);
            QCOMPARE(states->height(), 300);
        }
    }

    // The whole way down: the home tab's categories, one category's albums,
    // one album's episodes, each from its real source.
    void categoriesToAlbumsToEpisodes()
    {
        // Albums 11, 12 and 13 of category 4000 with sort 3, 1 and 2, then album 14 of the same
        // category and album 15 of category 4001.
        Json albums = Json::array();
        albums.push_back(albumJson(11, 4000, 3, 4));
        albums.push_back(albumJson(12, 4000, 1, 12));
        albums.push_back(albumJson(13, 4000, 2, 7));
        Json hidden = albumJson(14, 4000, 0, 1);
        hidden["hidden"] = false;
        albums.push_back(hidden);
        albums.push_back(albumJson(15, 4001, 1, 1));
        m_host.serve(kCatalogHost, kVdl, Answer::json(dump(albums)));
        // Only album 12 has episodes served, the album this test goes on to open.
        m_host.serve(kCatalogHost, "/12.json", Answer::json(dump(songsJson(1200, 2))));

        // The names checked below come from the app's category file, in the order of these ids,
        // not from the host.
        auto *categories = push(new AlbumCategoryScreen(kHomeIds));
        auto *grid = pageOf<AlbumCategoryPage>(categories)->grid();
        StateView *categoryStates = pageOf<AlbumCategoryPage>(categories)->states();
        // The asset may be parsed before the first look: only the end state is certain.
        QTRY_COMPARE(categoryStates->face(), StateView::Face::Loaded);
        QStringList names;
        for (AlbumCategoryItem *tile : grid->tiles())
            names << tile->albumCategory().name;
        QCOMPARE(names, kHomeNames);
        AlbumCategoryItem *tile = grid->tiles().first();
        // The tile's picture is the category's path on the image host, prefixed with https.
        QCOMPARE(tile->avatar()->url(), QUrl("https://" + m_host.hostPort(kImg) + "/cat/4000.png"));

        QTest::mouseClick(tile, Qt::LeftButton);
        // The tap pushes the album screen at once, so the depth is 2 before its transition ends.
        QCOMPARE(m_navigator->depth(), 2);
        QTRY_VERIFY(settled());
        auto *albumScreen = qobject_cast<AlbumCategoryDetailSliverScreen *>(m_navigator->currentPage());
        QVERIFY(albumScreen);
        auto *albumPage = pageOf<AlbumCategoryDetailSliverPage>(albumScreen);
        QCOMPARE(albumPage->albumCategory(), sermons());
        // The picture and the header share their tag for the transition.
        QCOMPARE(albumPage->header()->property("heroTag"), tile->avatar()->property("heroTag"));
        QCOMPARE(albumPage->header()->titleLabel()->fullText(), kHomeNames[0]);
        QCOMPARE(albumPage->header()->height(), AlbumCategoryHeader::expandedHeight);

        QTRY_COMPARE(albumPage->states()->face(), StateView::Face::Loaded);
        AlbumCardList *list = albumPage->albumList();
        QList<qint64> ids;
        for (const Album &a : list->albums())
            ids << a.id;
        // Ascending by sort: 12 (sort 1), 13 (2), 11 (3); album 15 stays out because it belongs to
        // 4001.
        QCOMPARE(ids, (QList<qint64> { 12, 13, 11 }));
        AlbumCard *first = list->cardAt(0);
        QVERIFY(first && first->isVisible());
        // The subtitle is built from songCount: album 12 has 12.
        QCOMPARE(
            first->findChild<ElidedLabel *>("subtitleLabel")->fullText(), QStringLiteral("共 12 个音频"));
        // Below the header, never under it.
        QVERIFY(first->mapTo(albumPage, QPoint(0, 0)).y() >= albumPage->header()->height());

        // The tap lands on the title, so it opens the album rather than any other control of the
        // card.
        QTest::mouseClick(first, Qt::LeftButton, {}, titleSpot(first));
        QCOMPARE(m_navigator->depth(), 3);
        QTRY_VERIFY(settled());
        auto *detail = qobject_cast<AlbumDetailScreen *>(m_navigator->currentPage());
        QVERIFY(detail);
        auto *detailPage = pageOf<AlbumDetailPage>(detail);
        QCOMPARE(detailPage->album().id, 12);
        // The category travels from the album page into the detail page.
        QCOMPARE(detailPage->albumCategory(), std::optional<AlbumCategory>(sermons()));
        QCOMPARE(detailPage->findChild<ElidedLabel *>("appBarTitle")->fullText(), QStringLiteral("专辑12"));
        QTRY_COMPARE(detailPage->states()->face(), StateView::Face::Loaded);
        QCOMPARE(detailPage->songList()->count(), 2);
        // The album list file is fetched once over the whole walk down.
        QCOMPARE(m_host.requestsTo(kCatalogHost, kVdl).size(), 1);
    }

    void categoryColumnsFollowTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("480 wide: 3") << 480 << 3;
        QTest::newRow("479 wide: 2") << 479 << 2;
        QTest::newRow("narrower than one column: still 1") << 150 << 1;
    }
    void categoryColumnsFollowTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Five columns at 800 wide give the grid a layout to change from when the window narrows.
        m_navigator->resize(800, 800);
        auto *screen = push(new AlbumCategoryScreen(kHomeIds));
        auto *page = pageOf<AlbumCategoryPage>(screen);
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
        QTRY_COMPARE(page->grid()->columns(), 5);

        // Changed with the window.
        m_navigator->resize(width, 800);
        // The counts step down at exactly 480: 480 keeps three, 479 gives two, and 150, too narrow
        // for one column, still keeps one.
        QTRY_COMPARE(page->grid()->columns(), columns);
        QTRY_COMPARE(page->grid()->width(), page->width());
        const QList<AlbumCategoryItem *> tiles = page->grid()->tiles();
        QCOMPARE(tiles.size(), 3);
        // Tile i sits in row i / columns, column i % columns; tiles are square.
        for (int i = 0; i < tiles.size(); ++i) {
            // The 4 is the gap between tiles: with 2 columns, tile 2 sits in row 1, column 0, at y
            // = y0 + h + 4 and x = x0.
            QCOMPARE(tiles[i]->y(), tiles[0]->y() + (i / columns) * (tiles[0]->height() + 4));
            QCOMPARE(tiles[i]->x(), tiles[0]->x() + (i % columns) * (tiles[0]->width() + 4));
            QCOMPARE(tiles[i]->width(), tiles[i]->height());
        }
        // The first tile at (4, 4) shows the same 4 also serves as the grid's outer margin.
        QCOMPARE(tiles[0]->pos(), QPoint(4, 4));
    }

    // The header is 128 high at the top of the list and shrinks with the
    // list's scroll to 56, the first card staying just below it.
    void headerCollapsesWithTheList_data()
    {
        // The height is 128 minus the offset, never below 56: 30 gives 98, 72 gives exactly 56,
        // and 400 stays at 56.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("height");
        QTest::newRow("at the top") << 0 << 128;
        QTest::newRow("scrolled 30") << 30 << 98;
        QTest::newRow("scrolled 72: the bar") << 72 << 56;
        QTest::newRow("scrolled further: the bar stays") << 400 << 56;
    }
    void headerCollapsesWithTheList()
    {
        QFETCH(int, offset);
        QFETCH(int, height);
        Json albums = Json::array();
        // Sixty albums make the list long enough to scroll 400.
        for (int i = 0; i < 60; ++i)
            albums.push_back(albumJson(100 + i, 4000, i, i));
        m_host.serve(kCatalogHost, kVdl, Answer::json(dump(albums)));
        auto *page
            = pageOf<AlbumCategoryDetailSliverPage>(push(new AlbumCategoryDetailSliverScreen(sermons())));
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);

        AlbumCardList *list = page->albumList();
        // The scroll bar's value drives the list's offset, and the checks follow without waiting,
        // so the header follows the scroll at once.
        list->verticalScrollBar()->setValue(offset);
        AlbumCategoryHeader *header = page->header();
        QCOMPARE(header->geometry(), QRect(0, 0, header->width(), height));
        // The header spans the page, less at most the width of a scroll bar.
        QVERIFY(header->width() >= page->width() - list->verticalScrollBar()->sizeHint().width());
        // Past 72 the first card has scrolled off under the bar, so it is checked only up to
        // there.
        if (offset <= 72) {
            AlbumCard *first = list->cardAt(0);
            QVERIFY(first);
            // The first card sits a row gap below the header: scrolled 30, its top is at 98 +
            // rowGap.
            QCOMPARE(first->mapTo(page, QPoint(0, 0)).y(), height + RecyclingRowList::rowGap);
        }
        // The title sits in the bar once collapsed, beside the back button.
        ElidedLabel *title = header->titleLabel();
        QVERIFY(title->geometry().bottom() < height);
        // Only the fully collapsed bar puts the title to the right of the back button.
        if (height == AlbumCategoryHeader::collapsedHeight)
            QVERIFY(title->x() > header->backButton()->geometry().right());
    }

    // The record floating over the albums lay over the last card, and the
    // list could not scroll it out. While the record shows, the list ends
    // with room for it, whether the queue came before the page or while it
    // showed, so the last card comes out clear and opens its album.
    void lastAlbumComesOutFromUnderTheRecord_data()
    {
        QTest::addColumn<bool>("queueFirst");
        QTest::newRow("queue set before the page") << true;
        QTest::newRow("queue set while the page shows") << false;
    }
    void lastAlbumComesOutFromUnderTheRecord()
    {
        QFETCH(bool, queueFirst);
        Json albums = Json::array();
        // Twenty albums overflow the 800-high window, so the list can scroll.
        for (int i = 0; i < 20; ++i)
            albums.push_back(albumJson(100 + i, 4000, i, i));
        m_host.serve(kCatalogHost, kVdl, Answer::json(dump(albums)));
        // In this row the one-song queue exists before the page, so the record shows from the
        // start.
        if (queueFirst)
            m_model->setSongs({ song(1) });

        auto *page
            = pageOf<AlbumCategoryDetailSliverPage>(push(new AlbumCategoryDetailSliverScreen(sermons())));
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
        AlbumCardList *list = page->albumList();
        QScrollBar *bar = list->verticalScrollBar();
        // Laid out down to the page's bottom edge, where the record floats.
        QTRY_COMPARE(inWindow(list).bottom(), inWindow(page).bottom());
        // Waits until the list has loaded enough to scroll at all.
        QTRY_VERIFY(bar->maximum() > 0);
        AppBarRecord *record = page->record();
        // With no queue yet the record is hidden; once a song is queued, the list's scroll range
        // grows by exactly the record's diameter plus its margin.
        if (!queueFirst) {
            QVERIFY(!record->isVisible());
            const int flush = bar->maximum();
            m_model->setSongs({ song(1) });
            QTRY_COMPARE(
                bar->maximum(), flush + AppBarRecord::diameter + AlbumCategoryDetailSliverPage::recordMargin);
        }
        QVERIFY(record->isVisible());

        // Scrolled to the very end, where the last card lay under the record before the room was
        // added.
        bar->setValue(bar->maximum());
        const int last = int(list->albums().size()) - 1;
        AlbumCard *card = list->cardAt(last);
        QVERIFY(card && card->isVisible());
        QVERIFY(!inWindow(card).intersects(inWindow(record)));
        // Nothing else lies over it either: a click at its middle reaches it.
        const QPoint middle = inWindow(card).center();
        // The topmost widget at the card's centre must be the card or one of its children, so the
        // click reaches the card and not the record.
        QWidget *hit = m_navigator->childAt(middle);
        QVERIFY(hit == card || card->isAncestorOf(hit));
        // The window point is mapped back into the hit widget's own coordinates for the click.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_navigator.get(), middle));

        // The album screen was the only page pushed, so the detail screen makes the depth 2.
        QCOMPARE(m_navigator->depth(), 2);
        auto *opened = qobject_cast<AlbumDetailScreen *>(m_navigator->currentPage());
        QVERIFY(opened);
        QCOMPARE(pageOf<AlbumDetailPage>(opened)->album().id, list->albums().at(last).id);
    }

    void albumListFailures_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<StateView::Face>("face");
        QTest::addColumn<QStringList>("texts");
        // Only an album of category 4001: the list loads, yet category 4000 has no album, giving
        // the empty face.
        Json otherCategoryOnly = Json::array();
        otherCategoryOnly.push_back(albumJson(15, 4001, 1, 1));
        QTest::newRow("a category without albums")
            << Answer::json(dump(otherCategoryOnly)) << StateView::Face::Empty << QStringList { "No albums" };
        // A 404 fails the fetch, and the page shows the error face with its default words.
        QTest::newRow("a list that cannot be fetched: the error face's own words") << Answer::withStatus(
            404) << StateView::Face::Error << QStringList { StateView::defaultErrorText };
    }
    void albumListFailures()
    {
        QFETCH(Answer, answer);
        QFETCH(StateView::Face, face);
        QFETCH(QStringList, texts);
        m_host.serve(kCatalogHost, kVdl, answer);
        auto *page
            = pageOf<AlbumCategoryDetailSliverPage>(push(new AlbumCategoryDetailSliverScreen(sermons())));
        // Right after the push the page is loading, before any answer has arrived.
        QCOMPARE(page->states()->face(), StateView::Face::Loading);
        QTRY_COMPARE(page->states()->face(), face);
        QCOMPARE(shownTexts(page->states()), texts);
        // In the empty and error faces the header stays expanded and visible.
        QCOMPARE(page->header()->height(), AlbumCategoryHeader::expandedHeight);
        QVERIFY(page->header()->isVisible());
    }

    // The category picture covers the header, blurred, under a black veil
    // at half opacity: white stays a mid grey, black stays black, and their
    // border is smeared.
    void headerShowsTheBlurredVeiledPicture()
    {
        // Left half white, right half black; drawn across the 480-wide header, the 200-pixel
        // picture puts the border near x = 240.
        QImage picture(200, 100, QImage::Format_RGB32);
        picture.fill(Qt::black);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                picture.setPixel(x, y, qRgb(255, 255, 255));
        m_host.serve(kImg, "/cat/4000.png", pngAnswer(picture));
        // An empty list lets the page settle, so only the header matters here.
        m_host.serve(kCatalogHost, kVdl, Answer::json("[]"));
        auto *page
            = pageOf<AlbumCategoryDetailSliverPage>(push(new AlbumCategoryDetailSliverScreen(sermons())));
        AlbumCategoryHeader *header = page->header();
        // Waits until the picture has arrived and been decoded.
        QTRY_VERIFY(!header->image().isNull());
        QCOMPARE(header->width(), 480);

        const QImage shot = header->grab().toImage();
        // Below the shade of the top 30 %.
        const int y = 100;
        // The green channel serves as the grey level of the grabbed header.
        const auto grey = [&](int x) { return qGreen(shot.pixel(x, y)); };
        // White under the half-opacity black veil comes out near 127, within 8.
        QVERIFY2(qAbs(grey(10) - 127) <= 8, qPrintable(QString::number(grey(10))));
        QVERIFY2(grey(470) <= 8, qPrintable(QString::number(grey(470))));
        // Blur smears the border: at x = 240 the grey lies between 30 and 100 and falls from 225
        // through 240 to 255.
        QVERIFY2(grey(240) > 30 && grey(240) < 100, qPrintable(QString::number(grey(240))));
        QVERIFY(grey(225) > grey(240) && grey(240) > grey(255));
        // The shade darkens the top edge further.
        QVERIFY(qGreen(shot.pixel(10, 0)) < grey(10));
    }

    void albumShareAddress_data()
    {
        QTest::addColumn<Album>("album");
        QTest::addColumn<QString>("json");

        // hidden and sort are set, yet the expected JSON leaves both out.
        Album full = album(12, QStringLiteral("恩典之路"), 12);
        full.artistId = 20;
        full.artistName = QStringLiteral("晨曦");
        full.shortName = QStringLiteral("cx");
        full.hidden = false;
        full.sort = 3;
        QTest::newRow("every member, Chinese as it is, no hidden or sort")
            << full
            << "{\"id\":12,\"name\":\"恩典之路\",\"albumCategoryId\":4000,\"songCount\":12,\"artistId\":20,"
               "\"artistName\":\"晨曦\",\"shortName\":\"cx\"}";

        // No category, artist or short name: albumCategoryId, artistName and shortName come out
        // null, while artistId and songCount come out 0.
        Album bare;
        bare.id = 7;
        bare.name = QStringLiteral("x");
        bare.hidden = true;
        bare.sort = 1;
        QTest::newRow("absent members: artistId 0, the rest null")
            << bare
            << "{\"id\":7,\"name\":\"x\",\"albumCategoryId\":null,\"songCount\":0,\"artistId\":0,"
               "\"artistName\":null,\"shortName\":null}";

        // The name's quote and backslash are escaped for JSON; the space is kept as it is.
        Album quoted = bare;
        quoted.name = QStringLiteral("a\"b\\c d");
        QTest::newRow("quotes and backslashes escaped, spaces kept")
            << quoted
            << "{\"id\":7,\"name\":\"a\\\"b\\\\c "
               "d\",\"albumCategoryId\":null,\"songCount\":0,\"artistId\":0,\"artistName\":null,"
               "\"shortName\":null}";
    }
    void albumShareAddress()
    {
        QFETCH(Album, album);
        QFETCH(QString, json);
        CdnSettings cdn;
        cdn.webAppUrl = QStringLiteral("web.example");
        QCOMPARE(AlbumDetailPage::_getAlbumShareUrl(album, cdn), "https://web.example/#/album?album=" + json);
    }

    // The bar: the album's name, then the share button, then the record.
    // The share asks for a short link of the encoded address and shares the
    // album's name, an empty line and the link; no usage mark.
    void shareButtonSharesTheAlbum()
    {
        // A queue with a current song makes the record show in the bar.
        m_model->setSongs({ song(1) });
        m_model->setCurrentIndex(0);
        m_host.serve(kTiny, "/", Answer::json("{\"tinyUrl\":\"c0de\"}"));
        m_host.serve(kCatalogHost, "/12.json", Answer::json(dump(songsJson(1200, 1))));
        const Album shared = album(12, QStringLiteral("恩典之路"));
        auto *page = pageOf<AlbumDetailPage>(push(new AlbumDetailScreen(shared)));

        SharePopupMenuAndroid *share = page->shareButton();
        AppBarRecord *record = page->record();
        QVERIFY(share->isVisible() && record->isVisible());
        QVERIFY(share->mapTo(page, QPoint(0, 0)).x() < record->mapTo(page, QPoint(0, 0)).x());
        QVERIFY(!share->toolTip().isEmpty() && !share->accessibleName().isEmpty());
        // An album share carries the album's name as author, no name, song, poster or source,
        // shares an address, and draws its icon white.
        QCOMPARE(share->author(), Text(shared.name));
        QCOMPARE(share->name(), QString());
        QVERIFY(share->isShareUrl());
        // The one-argument form gives the address the button was handed.
        const QString address = AlbumDetailPage::_getAlbumShareUrl(shared);
        QCOMPARE(share->shareUrl(), address);
        QCOMPARE(share->song(), std::nullopt);
        QCOMPARE(share->poster(), Text());
        QCOMPARE(share->src(), Text());
        QCOMPARE(share->iconColor(), QColor(Qt::white));

        QTest::mouseClick(share, Qt::LeftButton);
        QTRY_COMPARE(m_shareSheet->calls.size(), 1);
        const QString link = "https://" + m_host.hostPort(kTiny) + "/c0de";
        // The share sheet receives the album name, the newline run given here, then the short
        // link.
        QCOMPARE(m_shareSheet->calls[0].text, shared.name + "\n\n\n" + link);
        const auto asked = m_host.requestsTo(kTiny, "/");
        QCOMPARE(asked.size(), 1);
        // The short-link request carries the address in its JSON body as fullUrl.
        const QString fullUrl = QString::fromStdString(
            Json::parse(asked[0].body.toStdString()).at("fullUrl").get<std::string>());
        // The address goes out encoded with encodeFullUri and decodes back to the plain address.
        QCOMPARE(fullUrl, encodeFullUri(address));
        QCOMPARE(QUrl::fromPercentEncoding(fullUrl.toUtf8()), address);
        // The wait gives a stray share mark time to arrive before the count of none is checked.
        QTest::qWait(100);
        QCOMPARE(m_host.requestsTo(kCount, kSharedMark).size(), 0);
    }

    void albumDetailLoadsOnEveryOpening()
    {
        // Album 31 fails with 404 on every opening until the test serves its episodes.
        m_host.serve(kCatalogHost, "/31.json", Answer::withStatus(404));
        const Album missing = album(31, QStringLiteral("缺"));
        auto *page = pageOf<AlbumDetailPage>(push(new AlbumDetailScreen(missing, sermons())));
        // A fresh screen starts loading as soon as it is pushed.
        QCOMPARE(page->states()->face(), StateView::Face::Loading);
        QTRY_COMPARE(page->states()->face(), StateView::Face::Error);
        QCOMPARE(shownTexts(page->states()), QStringList { kError });
        m_navigator->pop();
        QTRY_VERIFY(settled());

        page = pageOf<AlbumDetailPage>(push(new AlbumDetailScreen(missing, sermons())));
        QTRY_COMPARE(page->states()->face(), StateView::Face::Error);
        // Two openings, two requests: the second screen fetches again rather than reusing the
        // first result.
        QCOMPARE(m_host.requestsTo(kCatalogHost, "/31.json").size(), 2);

        // Once the host has the episodes, "重试" brings them without leaving.
        QVERIFY(page->states()->retryButton()->isVisible());
        // After this answer, a retry makes the third request and brings in two rows.
        m_host.serve(kCatalogHost, "/31.json", Answer::json(dump(songsJson(3100, 2))));
        QTest::mouseClick(page->states()->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
        QCOMPARE(m_host.requestsTo(kCatalogHost, "/31.json").size(), 3);
        QCOMPARE(page->songList()->count(), 2);
    }

    void tappingARowFillsTheQueue_data()
    {
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<int>("row");
        QTest::newRow("from its category, first of five") << true << 0;
        QTest::newRow("from the search results (no category), fourth") << false << 3;
    }
    void tappingARowFillsTheQueue()
    {
        QFETCH(bool, withCategory);
        QFETCH(int, row);
        m_host.serve(kCatalogHost, "/12.json", Answer::json(dump(songsJson(500, 5))));
        // A queue from elsewhere: a programme, and a category of another album.
        Artist programme;
        programme.id = 3;
        programme.shortName = QStringLiteral("p");
        m_model->setCurrentArtist(programme);
        m_model->setCurrentAlbumCategory(
            AlbumCategory { 9, QStringLiteral("旧"), QStringLiteral("cat/9.png") });

        const Album opened = album(12, QStringLiteral("五课"));
        const std::optional<AlbumCategory> category
            = withCategory ? std::optional<AlbumCategory>(sermons()) : std::nullopt;
        auto *page = pageOf<AlbumDetailPage>(push(new AlbumDetailScreen(opened, category)));
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
        SongItem *tapped = page->songList()->rowAt(row);
        QVERIFY(tapped);

        // Tapped at the title, so the tap plays the row rather than pressing one of its buttons.
        QTest::mouseClick(tapped, Qt::LeftButton, {}, titleSpot(tapped));

        QVERIFY(m_model->songs());
        QList<qint64> ids;
        for (const Song &s : *m_model->songs())
            ids << s.id;
        // The whole album goes into the queue, all five in order, with the current index on the
        // tapped row.
        QCOMPARE(ids, (QList<qint64> { 500, 501, 502, 503, 504 }));
        QCOMPARE(m_model->currentIndex(), row);
        QCOMPARE(m_model->currentAlbum(), std::optional<Album>(opened));
        // The programme is cleared and the category is the page's own, nullopt when opened without
        // one.
        QCOMPARE(m_model->currentArtist(), std::nullopt);
        QCOMPARE(m_model->currentAlbumCategory(), category);

        // The tap opens the player page with autoplay on.
        auto *player = qobject_cast<PlayPage *>(m_navigator->currentPage());
        QVERIFY(player);
        QVERIFY(player->autoPlay());
        // The model's player is the fake, which logs "play <path>"; row 3 plays <media
        // origin>/a/503.mp3.
        auto *audio = static_cast<FakeAudioPlayer *>(m_model->audioPlayer());
        const QString path = m_host.origin(kMedia) + QStringLiteral("/a/%1.mp3").arg(500 + row);
        QTRY_VERIFY2(audio->calls.contains("play " + path), qPrintable(audio->calls.join(", ")));
    }

    void rowTitles_data()
    {
        QTest::addColumn<Text>("title");
        QTest::addColumn<Text>("albumtitle");
        QTest::addColumn<bool>("programme");
        QTest::addColumn<QString>("first");
        QTest::addColumn<Text>("second");
        // A title is preferred and an album title used when there is none; with a programme, the
        // subtitle joins the programme's name and time with a hyphen, and stands in for the title
        // too when there is none.
        QTest::newRow("no programme: the title")
            << Text("引言") << Text("第一课") << false << "引言" << Text();
        QTest::newRow("no programme, no title: the album title")
            << Text() << Text("第一课") << false << "第一课" << Text();
        QTest::newRow("programme: the title over programme and date")
            << Text("引言") << Text("第一课") << true << "引言" << Text("晨曦-2024-03-15");
        QTest::newRow("programme, no title: programme and date twice")
            << Text() << Text("第一课") << true << "晨曦-2024-03-15" << Text("晨曦-2024-03-15");
    }
    void rowTitles()
    {
        QFETCH(Text, title);
        QFETCH(Text, albumtitle);
        QFETCH(bool, programme);
        QFETCH(QString, first);
        QFETCH(Text, second);
        // With a programme, artistId, artistName and time are all set, the three parts the
        // subtitle is built from.
        Song s = song(1);
        s.title = title;
        s.albumtitle = albumtitle;
        if (programme) {
            s.artistId = 20;
            s.artistName = QStringLiteral("晨曦");
            s.time = QStringLiteral("2024-03-15");
        }
        QWidget window;
        window.resize(480, 100);
        int taps = 0;
        // A single row outside any list, with the album options.
        auto *row = new SongItem(SongItem::Options::album(), &window);
        // The tap callback only counts, so the test can see one tap give exactly one call.
        row->bind(s, sermons(), [&taps] { ++taps; });
        row->setGeometry(0, 0, 480, row->height());
        window.show();

        QCOMPARE(row->findChild<ElidedLabel *>("titleLabel")->fullText(), first);
        auto *subtitle = row->findChild<ElidedLabel *>("subtitleLabel");
        QCOMPARE(subtitle->isVisible(), second.has_value());
        if (second)
            QCOMPARE(subtitle->fullText(), *second);
        // No picture on an album's row, whatever the episode has.
        QVERIFY(!row->findChild<QWidget *>("avatar"));
        QTest::mouseClick(row, Qt::LeftButton, {}, titleSpot(row));
        QCOMPARE(taps, 1);
    }

    // Which of the four controls a row shows, in order; what its share
    // button is given.
    void rowControls_data()
    {
        QTest::addColumn<Text>("html");
        QTest::addColumn<Text>("textContent");
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<QStringList>("shown");

        // Download and share show on every row; the web page button joins with html, the text
        // button with textContent.
        const QStringList always { "downloadButton", "shareButton" };
        QTest::newRow("neither page nor text, no category") << Text() << Text() << false << always;
        QTest::newRow("both: web page first, text last")
            << Text("abc/def.html") << Text("<p>起初</p>") << true
            << QStringList { "webPageButton", "downloadButton", "shareButton", "textButton" };
        QTest::newRow("text only") << Text() << Text("<p>起初</p>") << true
                                   << QStringList { "downloadButton", "shareButton", "textButton" };
    }
    void rowControls()
    {
        QFETCH(Text, html);
        QFETCH(Text, textContent);
        QFETCH(bool, withCategory);
        QFETCH(QStringList, shown);
        Song s = song(8);
        s.html = html;
        s.textContent = textContent;
        const std::optional<AlbumCategory> category
            = withCategory ? std::optional<AlbumCategory>(sermons()) : std::nullopt;
        QWidget window;
        window.resize(480, 100);
        auto *row = new SongItem(SongItem::Options::album(), &window);
        // No tap callback: only the controls are checked.
        row->bind(s, category, {});
        row->setGeometry(0, 0, 480, row->height());
        window.show();

        QStringList visible;
        int lastX = -1;
        // All four controls exist with a tooltip and an accessible name, even when hidden; those
        // visible must stand left to right in this order.
        for (const char *name : { "webPageButton", "downloadButton", "shareButton", "textButton" }) {
            auto *button = row->findChild<QToolButton *>(name);
            QVERIFY2(!button->toolTip().isEmpty() && !button->accessibleName().isEmpty(), name);
            if (!button->isVisible())
                continue;
            visible << name;
            QVERIFY2(button->x() > lastX, name);
            lastX = button->x();
        }
        QCOMPARE(visible, shown);

        // A row's share sends the episode file: author and name from the album title 第一课, source
        // from the audio path, poster from the category picture only with a category, the song
        // itself, no address, and the theme's secondary colour.
        auto *share = row->findChild<SharePopupMenuAndroid *>("shareButton");
        QCOMPARE(share->author(), Text("第一课"));
        QCOMPARE(share->name(), QStringLiteral("第一课"));
        QCOMPARE(share->src(), Text(s.path));
        QCOMPARE(share->poster(),
            withCategory ? Text("https://" + m_host.hostPort(kImg) + "/cat/4000.png") : Text());
        QCOMPARE(share->song(), std::optional<Song>(s));
        QVERIFY(!share->isShareUrl());
        QCOMPARE(share->shareUrl(), QString());
        QCOMPARE(share->iconColor(), Theme::current().secondary);
    }

    void rowButtonsLeadWhereTheySay()
    {
        Song s = song(9);
        s.html = QStringLiteral("abc/def.html");
        s.textContent = QStringLiteral("<p>起初</p>");
        Song noAddress = song(10);
        // The file name has no digits, though the flag asks for a page.
        noAddress.path = m_host.origin(kMedia) + QStringLiteral("/a/abc.mp3");
        noAddress.hasArtistHtml = true;
        // The list is pushed as a page of its own, with no album screen around it.
        auto *list = new SongItemList(SongItem::Options::album());
        push(list)->setSongs({ s, noAddress }, sermons());
        // Waits until the list has made a widget for row 1.
        QTRY_VERIFY(list->rowAt(1));

        // No digits in the file name: no page to open, although it has the flag.
        QToolButton *noPage = list->rowAt(1)->findChild<QToolButton *>("webPageButton");
        QVERIFY(noPage->isVisible());
        QTest::mouseClick(noPage, Qt::LeftButton);
        // The wait leaves the launcher time to be called before checking that it was not.
        QTest::qWait(50);
        QCOMPARE(m_launcher->launched, QList<QUrl> {});

        QTest::mouseClick(list->rowAt(0)->findChild<QToolButton *>("webPageButton"), Qt::LeftButton);
        QTRY_COMPARE(
            m_launcher->launched, QList<QUrl> { QUrl("https://html.localhost/html/albums/abc/def.html") });
        QCOMPARE(m_navigator->depth(), 1);

        // The text button pushes the text page for that song and leaves the queue unset.
        QTest::mouseClick(list->rowAt(0)->findChild<QToolButton *>("textButton"), Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 2);
        auto *text = qobject_cast<SongHtmlTextPage *>(m_navigator->currentPage());
        QVERIFY(text);
        QCOMPARE(text->song(), s);
        QCOMPARE(m_model->songs(), std::nullopt);
    }

    void downloadNamesTheFileAfterTheAlbumTitle_data()
    {
        QTest::addColumn<Text>("albumtitle");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("album title") << Text("第一课") << "第一课.mp3";
        QTest::newRow("no album title: the row's title") << Text() << "引言.mp3";
    }
    void downloadNamesTheFileAfterTheAlbumTitle()
    {
        QFETCH(Text, albumtitle);
        QFETCH(QString, fileName);
        // The audio served under the path song(21) gives.
        m_host.serve(kMedia, "/a/21.mp3", Answer::text("audio bytes", "audio/mpeg"));
        Song s = song(21);
        s.albumtitle = albumtitle;
        s.title = QStringLiteral("引言");
        auto *list = new SongItemList(SongItem::Options::album());
        push(list)->setSongs({ s }, sermons());
        QTRY_VERIFY(list->rowAt(0));
        // The toast layer is found from the list, and each message it shows is recorded.
        auto *toasts = ToastLayer::of(list);
        QVERIFY(toasts);
        QStringList shown;
        // The recording ends with this test.
        QObject recording;
        // The recording object is the connection's context, so the connection ends with it at the
        // end of the test.
        connect(
            toasts, &ToastLayer::messageShown, &recording, [&shown](const QString &text) { shown << text; });
        QSignalSpy finished(list->downloads(), &SongDownloads::finished);

        QTest::mouseClick(list->rowAt(0)->findChild<QToolButton *>("downloadButton"), Qt::LeftButton);
        // The downloading toast shows at once, during the click.
        QCOMPARE(shown, QStringList { SongDownloads::downloadingText });
        // Up to 20 seconds for the download to finish.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        const QString path = QDir(downloads()).absoluteFilePath(fileName);
        // Exactly one file: the album title, or the title when there is none, plus .mp3.
        QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList { fileName });
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("audio bytes"));
        // After saving, the second toast gives savedText and the full path.
        QCOMPARE(shown, (QStringList { SongDownloads::downloadingText, SongDownloads::savedText + path }));
        // Exactly one downloaded mark, and still one after a pause, so the mark is not repeated.
        QTRY_COMPARE(m_host.requestsTo(kCount, kDownloadedMark).size(), 1);
        QTest::qWait(100);
        QCOMPARE(m_host.requestsTo(kCount, kDownloadedMark).size(), 1);
    }

    // While the download runs the row offers to cancel it; cancelling leaves
    // no file, no success toast and no mark.
    void cancelledDownloadLeavesNothing()
    {
        // 64 KiB, answered after 3 seconds, so the download is still running when cancel is
        // clicked.
        Answer slow = Answer::text(QByteArray(64 * 1024, 'a'), "audio/mpeg");
        slow.delay = std::chrono::milliseconds(3000);
        m_host.serve(kMedia, "/a/22.mp3", slow);
        Song s = song(22);
        s.title = QStringLiteral("慢");
        auto *list = new SongItemList(SongItem::Options::album());
        push(list)->setSongs({ s }, sermons());
        QTRY_VERIFY(list->rowAt(0));
        // The cancel button exists from the start but stays hidden until a download runs.
        auto *cancel = list->rowAt(0)->findChild<QToolButton *>("cancelDownloadButton");
        QVERIFY(cancel);
        QVERIFY(!cancel->isVisible());
        QSignalSpy finished(list->downloads(), &SongDownloads::finished);
        // Marks are counted beforehand, so the check below compares with this baseline.
        const qsizetype marksBefore = m_host.requestsTo(kCount, kDownloadedMark).size();

        QTest::mouseClick(list->rowAt(0)->findChild<QToolButton *>("downloadButton"), Qt::LeftButton);
        QTRY_VERIFY(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // The second argument of finished is the outcome, Cancelled here.
        QCOMPARE(finished.first().at(1).value<SongDownloads::Outcome>(), SongDownloads::Outcome::Cancelled);
        QTRY_VERIFY(!cancel->isVisible());
        QCOMPARE(QDir(downloads()).entryList(QDir::Files), QStringList());
        // The wait gives a late mark time to arrive before the count is compared.
        QTest::qWait(200);
        QCOMPARE(m_host.requestsTo(kCount, kDownloadedMark).size(), marksBefore);
    }

    // Ten thousand episodes from the album file: about a screenful of row
    // widgets, and a tap deep in the list plays the whole list from there.
    void tenThousandEpisodes()
    {
        // Ten thousand episodes with ids 100000 to 109999.
        m_host.serve(kCatalogHost, "/99.json", Answer::json(dump(songsJson(100000, 10000))));
        auto *page = pageOf<AlbumDetailPage>(push(new AlbumDetailScreen(album(99, "万"), sermons())));
        // Up to 20 seconds to load and parse the large file.
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, 20000);
        SongItemList *list = page->songList();
        QCOMPARE(list->count(), 10000);
        // At most one widget per stride that fits the viewport, plus two; a 700-high viewport with
        // a stride of 70 would allow 12.
        const int stride = list->rowHeight() + RecyclingRowList::rowGap;
        QVERIFY(list->rowWidgetCount() <= list->viewport()->height() / stride + 2);
        // Every SongItem under the page is one of the list's pooled widgets; none is left over.
        QCOMPARE(page->findChildren<SongItem *>().size(), list->rowWidgetCount());

        // After the scroll, row 5000 is first, row 0 has no widget, and row 5000 holds id 100000 +
        // 5000 = 105000.
        list->scrollToIndex(5000);
        QCOMPARE(list->firstVisibleIndex(), 5000);
        QVERIFY(!list->rowAt(0));
        SongItem *deep = list->rowAt(5000);
        QVERIFY(deep);
        QCOMPARE(deep->song().id, 105000);
        // Scrolling reuses widgets rather than adding more.
        QCOMPARE(page->findChildren<SongItem *>().size(), list->rowWidgetCount());

        // The tap queues all ten thousand with the current index on 5000, and opens the player.
        QTest::mouseClick(deep, Qt::LeftButton, {}, titleSpot(deep));
        QCOMPARE(m_model->length(), 10000);
        QCOMPARE(m_model->currentIndex(), 5000);
        QCOMPARE(m_model->currentSong()->id, 105000);
        QVERIFY(qobject_cast<PlayPage *>(m_navigator->currentPage()));
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestAlbumScreens)
#include "tst_album_screens.moc"
