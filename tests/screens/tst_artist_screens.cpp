// The programme category tabs, the programme grid and its tiles, offscreen,
// with the real processors and repositories reading the catalogue from the
// HTTPS test host: what each page shows in each state, the today tab (with
// a fixed clock), the columns the window width gives, the tiles with and
// without artwork, and the grid that makes tiles only for what is on
// screen. Fakes only at the audio-player seam (the programme detail shows
// the play queue's record button).
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <optional>

#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "blocs/artist_bloc.h"
#include "blocs/artist_category_bloc.h"
#include "config/register_screens.h"
#include "navigation/navigator.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/artist_category_page.h"
#include "screens/artist_category_screen.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_grid.h"
#include "screens/artist_item.h"
#include "screens/artist_list_page.h"
#include "screens/artist_list_screen.h"
#include "support/app_fixture.h"
#include "support/records.h"
#include "widgets/error_label.h"
#include "widgets/network_avatar.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"

using namespace catalogue_fixture;
using Answer = TestHost::Answer;
using Face = StateView::Face;

Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Paths the catalogue processors request from the catalogue host; each test serves its own answer
// on them before building a screen, because screens ask as soon as they are made.
const QString kCategoriesPath = QStringLiteral("/artistCategory.json");
const QString kArtistsPath = QStringLiteral("/artist.json");
// A virtual host name for tile artwork; pointHostsAtTestServer maps it to the test server's port
// so image requests stay on loopback too.
const QString kImageHost = QStringLiteral("img.localhost");

// Today, as the tests fix it: a Tuesday.
const QDateTime kFifthOfMarch(QDate(2024, 3, 5), QTime(9, 30));

// Serialises one programme record by string concatenation. Its oneword is always set, to a fixed
// prefix, a space and the name, because listPageStates shows that a record lacking it fails the
// whole list. Any extra text goes just before the closing brace, so it must start with a comma, as
// in ,"hidden":false. Name and shortName are inserted unescaped, so they must hold no quotes or
// backslashes.
QByteArray artistJson(qint64 id, const QString &name, const QString &shortName, qint64 categoryId,
    qint64 sort, const QByteArray &extra = {})
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"sort":)" + QByteArray::number(sort) + R"(,"name":")"
        + name.toUtf8() + R"(","artistCategoryId":)" + QByteArray::number(categoryId) + R"(,"oneword":"说明 )"
        + name.toUtf8() + R"(","shortName":")" + shortName.toUtf8() + "\"" + extra + "}";
}

// Joins already serialised elements with commas inside brackets; an empty list gives "[]".
QByteArray list(const QList<QByteArray> &elements)
{
    return "[" + elements.join(',') + "]";
}

// Two visible categories out of order, one hidden.
QByteArray remoteCategories()
{
    // Ids 5 and 3 have sort 1 and 2, so after sorting id 5's name comes before id 3's even though
    // it is listed second; id 7 must never become a tab.
    return list({ R"({"id":3,"sort":2,"name":"诗歌"})", R"({"id":5,"sort":1,"name":"讲道"})",
        R"({"id":7,"sort":3,"hidden":true,"name":"隐藏"})" });
}

// Category 5: three visible programmes out of order, one hidden, one of
// another category.
QByteArray remoteProgrammes()
{
    // The sorts of ids 11, 12 and 13 are 3, 1 and 2, so by sort the grid reads 12, 13, 11, which
    // is the name order the grid tests expect. Only id 12 carries artMedium, and id 15 belongs to
    // category 6 and must be filtered out.
    return list({ artistJson(11, QStringLiteral("晨曦"), QStringLiteral("cx"), 5, 3),
        artistJson(12, QStringLiteral("真道"), QStringLiteral("zdjt"), 5, 1, R"(,"artMedium":"zdjt_m.jpg")"),
        artistJson(13, QStringLiteral("灵粮"), QStringLiteral("ll"), 5, 2),
        artistJson(14, QStringLiteral("隐藏"), QStringLiteral("yc"), 5, 0, R"(,"hidden":false)"),
        artistJson(15, QStringLiteral("别类"), QStringLiteral("bl"), 6, 1) });
}

// Builds an in-memory programme with a fixed oneword, which tiles() then expects in the oneword
// label, so the two must stay in step.
Artist programme(qint64 id, const QString &name, const QString &shortName)
{
    return records::listedProgramme(id, name, shortName, QStringLiteral("每日灵修"));
}

// Tab captions in index order, so a whole tab row can be compared to an expected list at once.
QStringList tabTexts(const QTabBar *bar)
{
    QStringList out;
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

// Looks up a child label by object name. A missing label yields "<no name>" text instead of a null
// dereference, so the failing QCOMPARE names the label that was not found.
QString labelText(const QWidget *tile, const char *name)
{
    const auto *label = tile->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// What a page shows before its processor's first state: nothing at all.
bool showsNothing(const StateView *states)
{
    // The empty face must be current and must hold no child widget at all, so a placeholder text
    // or spinner left on it would fail this check.
    const QWidget *face = states->currentWidget();
    return face == states->emptyView() && face->findChildren<QWidget *>().isEmpty();
}

// A failed load: the words and the button that asks again.
bool offersRetry(const StateView *states)
{
    // All five conditions must hold: the error face is current, the label is visible with the
    // default text, and the retry button is visible with its caption.
    return states->currentWidget() == states->errorFace() && states->errorLabel()->isVisible()
        && states->errorLabel()->text() == StateView::defaultErrorText && states->retryButton()->isVisible()
        && states->retryButton()->text() == QStringLiteral("重试");
}

// A window of the given width holding one widget.
struct Window
{
    // The layout reparents the content into this widget, so each test's new'd screen is destroyed
    // along with the Window at the end of its scope.
    QWidget window;
    explicit Window(QWidget *content, int width = 800, int height = 600)
    {
        auto *layout = new QVBoxLayout(&window);
        // Zero margins make the content as wide as the window, which is what
        // columnsFollowTheWindow relies on.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
        window.resize(width, height);
        // Showing the window is what makes isVisible checks meaningful and lets size-driven
        // layouts run.
        window.show();
    }
};

} // namespace

// m_host lives for the whole run and is reconfigured per test; the app fixture is rebuilt around
// each test function.
class TestArtistScreens : public QObject
{
    Q_OBJECT

    TestHost m_host;
    // Kept in an optional so init and cleanup can construct and destroy a fresh fixture for every
    // test function.
    std::optional<AppFixture> m_app;

    // Every host of the app on the test server, so nothing leaves loopback.
    void pointHostsAtTestServer()
    {
        // Hosts are reset first, then the image host is set, so the artwork host points at the
        // server too.
        resetEveryHost(m_host);
        GlobalCdnConfig::settings().img = m_host.hostPort(kImageHost);
    }

    QString imageUrl(const QString &shortName) const
    {
        // The tile image address these tests expect: https, the test host's address for the image
        // host name, then the short name with ".png".
        return QStringLiteral("https://") + m_host.hostPort(kImageHost) + QLatin1Char('/') + shortName
            + QStringLiteral(".png");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Screen factories are registered once for the run, before any test builds a screen; if
        // the test server fails to start, the QVERIFY aborts the whole case.
        registerScreenFactories();
        QVERIFY(start(m_host));
    }

    void init()
    {
        // Hosts are repointed before the fixture is built, so nothing the fixture creates can see
        // stale addresses.
        pointHostsAtTestServer();
        m_app.emplace();
    }

    // Destroying the fixture after each test keeps state from one test out of the next.
    void cleanup() { m_app.reset(); }

    // The rows include the last second of a year and the first second of the next, so the date
    // digits and the weekday must follow the clock exactly at the boundary.
    void todayProgramme_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("weekday");

        QTest::newRow("5 March 2024, a Tuesday")
            << kFifthOfMarch << qint64(20240305) << "20240305" << QStringLiteral("星期二");
        QTest::newRow("Sunday") << QDateTime(QDate(2024, 3, 10), QTime(8, 0)) << qint64(20240310)
                                << "20240310" << QStringLiteral("星期日");
        QTest::newRow("Monday") << QDateTime(QDate(2024, 3, 11), QTime(8, 0)) << qint64(20240311)
                                << "20240311" << QStringLiteral("星期一");
        QTest::newRow("last second of a Sunday")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << qint64(20231231) << "20231231"
            << QStringLiteral("星期日");
        QTest::newRow("first second of a Monday")
            << QDateTime(QDate(2024, 1, 1), QTime(0, 0)) << qint64(20240101) << "20240101"
            << QStringLiteral("星期一");
    }
    void todayProgramme()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, id);
        QFETCH(QString, text);
        QFETCH(QString, weekday);

        // The day's programme is made from the clock alone: the id is the date's eight digits read
        // as a number, name and shortName are those digits as text, oneword is the weekday, sort
        // is 1, and every optional field stays unset.
        const Artist today = ArtistCategoryPage::todayArtist(now);
        QCOMPARE(today.id, id);
        QCOMPARE(today.sort, qint64(1));
        QCOMPARE(today.name, text);
        QCOMPARE(today.shortName, text);
        QCOMPARE(today.oneword, weekday);
        QVERIFY(!today.artistCategoryId && !today.artMedium && !today.hidden && !today.past && !today.cbox);
    }

    void categoryPageStates_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Face>("face");
        QTest::addColumn<QStringList>("tabs");

        // The two built-in tabs always come before the remote ones, even when the file is empty.
        const QStringList builtIn { QStringLiteral("当日节目"), QStringLiteral("每日更新") };
        Answer slow = Answer::json(remoteCategories());
        // An 800 ms delay keeps the request pending long enough to see the spinner and to confirm
        // that a 200 ms wait still shows loading.
        slow.delay = std::chrono::milliseconds(800);

        QTest::newRow("loading") << slow << Face::Loading << QStringList {};
        QTest::newRow("loaded: built-in first, then by sort, hidden left out")
            << Answer::json(remoteCategories()) << Face::Loaded
            << (builtIn + QStringList { QStringLiteral("讲道"), QStringLiteral("诗歌") });
        QTest::newRow("empty file: the built-in tabs alone") << Answer::json("[]") << Face::Loaded << builtIn;
        QTest::newRow("server error offers a retry")
            << Answer::withStatus(500) << Face::Error << QStringList {};
        // An id sent as a string instead of a number must fail the parse and land on the error
        // face, not on an empty list.
        QTest::newRow("malformed file offers a retry")
            << Answer::json(R"([{"id":"3","name":"x"}])") << Face::Error << QStringList {};
    }
    void categoryPageStates()
    {
        QFETCH(Answer, answer);
        QFETCH(Face, face);
        QFETCH(QStringList, tabs);
        m_host.serve(kCatalogHost, kCategoriesPath, answer);

        // The clock is injected so the today tab does not depend on the machine's date.
        auto *screen = new ArtistCategoryScreen([] { return kFifthOfMarch; });
        Window shown(screen);
        ArtistCategoryPage *page = screen->categoryPage();
        QVERIFY(page);

        if (face == Face::Loading) {
            QCOMPARE(page->states()->face(), Face::Loading);
            // The spinner may only become visible after the event loop has run, hence the retrying
            // check.
            QTRY_VERIFY(page->states()->spinner()->isVisible());
            QTest::qWait(200);
            QCOMPARE(page->states()->face(), Face::Loading);
            QCOMPARE(page->tabBar()->isVisible(), false);
            // The answer still arrives and the tabs follow.
            QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), Face::Loaded, 5000);
            return;
        }
        QTRY_COMPARE(page->states()->face(), face);
        QCOMPARE(tabTexts(page->tabBar()), tabs);
        if (face == Face::Loaded) {
            QVERIFY(page->tabBar()->isVisible());
            QCOMPARE(page->currentIndex(), 0);
        } else {
            QVERIFY(offersRetry(page->states()));
        }
    }

    // A list that failed to come is asked for again with "重试", and shows
    // once the host answers.
    void retryAfterAFailedLoad_data()
    {
        // Each row targets one of the two lists; the other list is not served.
        QTest::addColumn<bool>("categories"); // else the programmes of one category
        QTest::newRow("programme categories") << true;
        QTest::newRow("programmes of a category") << false;
    }
    void retryAfterAFailedLoad()
    {
        QFETCH(bool, categories);
        const QString path = categories ? kCategoriesPath : kArtistsPath;
        m_host.serve(kCatalogHost, path, Answer::withStatus(500));

        QWidget *screen = categories ? static_cast<QWidget *>(new ArtistCategoryScreen([] { return kFifthOfMarch; }))
                                     : new ArtistListScreen(5);
        Window shown(screen);
        StateView *states = categories ? static_cast<ArtistCategoryScreen *>(screen)->categoryPage()->states()
                                       : screen->findChild<ArtistListPage *>()->states();
        QTRY_COMPARE(states->face(), Face::Error);
        QVERIFY(offersRetry(states));
        // Exactly one request so far shows that the error face does not ask again on its own.
        QCOMPARE(m_host.requestsTo(kCatalogHost, path).size(), 1);

        // The good answer is installed before the click, so the retry's request receives it.
        m_host.serve(kCatalogHost, path, Answer::json(categories ? remoteCategories() : remoteProgrammes()));
        QTest::mouseClick(states->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(states->face(), Face::Loaded);
        // A second request proves that the button re-sent the request rather than reusing the
        // failed result.
        QCOMPARE(m_host.requestsTo(kCatalogHost, path).size(), 2);
        if (categories) {
            QVERIFY(tabTexts(static_cast<ArtistCategoryScreen *>(screen)->categoryPage()->tabBar())
                        .contains(QStringLiteral("讲道")));
        } else {
            QTRY_COMPARE(screen->findChild<ArtistListPage *>()->grid()->count(), 3);
        }
    }

    void pagesShowNothingBeforeTheFirstState()
    {
        // A processor that has not been asked anything is in its initial state.
        QWidget host;
        // Processors are provided by hand and nothing is served, so the pages can only be in the
        // initial state; the empty request lists show nothing was fetched.
        auto *scope = new Scope(&host);
        scope->provideValue<ArtistCategoryBloc>(std::make_shared<ArtistCategoryBloc>());
        scope->provideValue<ArtistBloc>(std::make_shared<ArtistBloc>());
        auto *categories = new ArtistCategoryPage(&host);
        auto *programmes = new ArtistListPage(&host);

        QCOMPARE(categories->states()->face(), Face::Empty);
        QVERIFY(showsNothing(categories->states()));
        QCOMPARE(categories->tabBar()->count(), 0);
        QCOMPARE(programmes->states()->face(), Face::Empty);
        QVERIFY(showsNothing(programmes->states()));
        QVERIFY(m_host.requestsTo(kCatalogHost, kCategoriesPath).isEmpty());
        QVERIFY(m_host.requestsTo(kCatalogHost, kArtistsPath).isEmpty());
    }

    void tabsShowTodayAndProgrammeGrids()
    {
        m_host.serve(kCatalogHost, kCategoriesPath, Answer::json(remoteCategories()));
        m_host.serve(kCatalogHost, kArtistsPath, Answer::json(remoteProgrammes()));
        // A day of its own: the today views of earlier tests may still be asking for theirs.
        const QDateTime sunday(QDate(2024, 3, 10), QTime(21, 0));
        const QString sundayEpisodes = QStringLiteral("/all_20240310_songs.json");
        auto *screen = new ArtistCategoryScreen([sunday] { return sunday; });
        Window shown(screen);
        ArtistCategoryPage *page = screen->categoryPage();
        QTRY_COMPARE(page->states()->face(), Face::Loaded);

        // First tab: the day's programme detail, for the date of the clock.
        QVERIFY(dynamic_cast<ArtistDetailScreen *>(page->viewAt(0)));
        // The first tab's programme must equal what todayArtist builds from the same clock.
        QCOMPARE(page->todayProgramme(), std::optional<Artist>(ArtistCategoryPage::todayArtist(sunday)));
        QCOMPARE(page->todayProgramme()->oneword, QStringLiteral("星期日"));
        // Opening the today tab leads to exactly one request for that day's episodes file.
        QTRY_COMPARE(m_host.requestsTo(kJsonHost, sundayEpisodes).size(), 1);
        // Other tabs are made when chosen.
        QCOMPARE(page->viewAt(1), nullptr);
        QCOMPARE(page->viewAt(2), nullptr);
        QVERIFY(m_host.requestsTo(kCatalogHost, kArtistsPath).isEmpty());

        // "每日更新" (id 99) is an ordinary grid: its 30 date programmes need no request.
        page->setCurrentIndex(1);
        auto *daily = dynamic_cast<ArtistListScreen *>(page->viewAt(1));
        QVERIFY(daily);
        QCOMPARE(daily->categoryId(), qint64(99));
        auto *dailyGrid = daily->findChild<ArtistGrid *>();
        QTRY_COMPARE(dailyGrid->count(), 30);
        QVERIFY(m_host.requestsTo(kCatalogHost, kArtistsPath).isEmpty());

        // "讲道" (id 5): its programmes, by sort, without the hidden one.
        page->setCurrentIndex(2);
        auto *sermons = dynamic_cast<ArtistListScreen *>(page->viewAt(2));
        QVERIFY(sermons);
        QCOMPARE(sermons->categoryId(), qint64(5));
        auto *grid = sermons->findChild<ArtistGrid *>();
        QTRY_COMPARE(grid->count(), 3);
        // Tiles are created after layout, so the test waits for the last one before reading names.
        QTRY_VERIFY(grid->tileAt(2));
        QCOMPARE(labelText(grid->tileAt(0), "nameLabel"), QStringLiteral("真道"));
        QCOMPARE(labelText(grid->tileAt(1), "nameLabel"), QStringLiteral("灵粮"));
        QCOMPARE(labelText(grid->tileAt(2), "nameLabel"), QStringLiteral("晨曦"));
        QCOMPARE(m_host.requestsTo(kCatalogHost, kArtistsPath).size(), 1);

        // Back to a tab already made: the same view, nothing asked again.
        QWidget *today = page->viewAt(0);
        page->setCurrentIndex(0);
        QCOMPARE(page->viewAt(0), today);
        QCOMPARE(m_host.requestsTo(kJsonHost, sundayEpisodes).size(), 1);
    }

    void listPageStates_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Face>("face");
        QTest::addColumn<QStringList>("names");

        Answer slow = Answer::json(remoteProgrammes());
        slow.delay = std::chrono::milliseconds(800);
        QTest::newRow("loading") << slow << Face::Loading << QStringList {};
        QTest::newRow("loaded") << Answer::json(remoteProgrammes()) << Face::Loaded
                                << QStringList { QStringLiteral("真道"), QStringLiteral("灵粮"),
                                       QStringLiteral("晨曦") };
        // Only a category 6 record is served, so the list is loaded but empty, not an error.
        QTest::newRow("no programme in the category")
            << Answer::json(list({ artistJson(15, "x", "x", 6, 1) })) << Face::Loaded << QStringList {};
        QTest::newRow("not found offers a retry") << Answer::withStatus(404) << Face::Error << QStringList {};
        // The record lacks oneword, which must fail the whole list instead of dropping that one
        // entry.
        QTest::newRow("a programme without oneword fails the list")
            << Answer::json(R"([{"id":1,"sort":1,"name":"a","artistCategoryId":5,"shortName":"a"}])")
            << Face::Error << QStringList {};
    }
    void listPageStates()
    {
        QFETCH(Answer, answer);
        QFETCH(Face, face);
        QFETCH(QStringList, names);
        m_host.serve(kCatalogHost, kArtistsPath, answer);

        // Category 5 matches the records in remoteProgrammes.
        auto *screen = new ArtistListScreen(5);
        Window shown(screen);
        auto *page = screen->findChild<ArtistListPage *>();
        QVERIFY(page);

        if (face == Face::Loading) {
            QCOMPARE(page->states()->face(), Face::Loading);
            QTRY_VERIFY(page->states()->spinner()->isVisible());
            QTest::qWait(200);
            QCOMPARE(page->states()->face(), Face::Loading);
            QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), Face::Loaded, 5000);
            return;
        }
        QTRY_COMPARE(page->states()->face(), face);
        if (face != Face::Loaded) {
            QVERIFY(offersRetry(page->states()));
            return;
        }
        QVERIFY(page->grid()->isVisible());
        // The count comes from the grid model, while tiles may appear later, so each tile is
        // awaited before its name is read.
        QCOMPARE(page->grid()->count(), int(names.size()));
        QStringList shownNames;
        for (int i = 0; i < names.size(); ++i) {
            QTRY_VERIFY(page->grid()->tileAt(i));
            shownNames << labelText(page->grid()->tileAt(i), "nameLabel");
        }
        QCOMPARE(shownNames, names);
    }

    void columnsFollowTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Rows 959 and 960 place the step from five to six columns exactly at 960.
        QTest::newRow("800") << 800 << 5;
        QTest::newRow("959") << 959 << 5;
        QTest::newRow("960") << 960 << 6;
        QTest::newRow("320") << 320 << 2;
        // Narrower than one column: still one, so nothing gets out of reach.
        QTest::newRow("120") << 120 << 1;
    }
    void columnsFollowTheWindow()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The pure width rule is checked first, then the live grid must reach the same count after
        // a real resize.
        QCOMPARE(ArtistGrid::columnsForWidth(width), columns);

        auto *grid = new ArtistGrid;
        QList<Artist> artists;
        for (int i = 0; i < 20; ++i)
            artists << programme(i, QStringLiteral("节目%1").arg(i), QStringLiteral("p%1").arg(i));
        grid->setArtists(artists);
        // Shown at another width first: the columns follow a resize.
        Window shown(grid, 400, 700);
        QTRY_COMPARE(grid->columnCount(), 2);
        shown.window.resize(width, 700);
        QTRY_COMPARE(grid->columnCount(), columns);

        // Square tiles, 2 apart and 2 from the edge, the next row below.
        QTRY_VERIFY(grid->tileAt(0));
        const ArtistItem *first = grid->tileAt(0);
        const int cell = grid->cellExtent();
        // The first tile sits at the 2-pixel padding, square, with the grid's cell extent as both
        // sides.
        QCOMPARE(first->geometry(), QRect(2, 2, cell, cell));
        // The row fits, with the padding on the right too.
        QVERIFY(2 + columns * (cell + 2) <= grid->viewport()->width());
        // The last tile of the first row starts after columns - 1 cells and gaps.
        if (columns > 1)
            QCOMPARE(
                grid->tileAt(columns - 1)->geometry().topLeft(), QPoint(2 + (columns - 1) * (cell + 2), 2));
        // Index `columns` is the first tile of the second row: back at x 2, one cell and one gap
        // lower.
        QCOMPARE(grid->tileAt(columns)->geometry().topLeft(), QPoint(2, 2 + cell + 2));
    }

    void gridMakesTilesOnlyForWhatIsOnScreen()
    {
        auto *grid = new ArtistGrid;
        QList<Artist> artists;
        // Ten thousand items make it plain whether tiles are made only for the visible cells.
        for (int i = 0; i < 10000; ++i)
            artists << programme(i, QStringLiteral("节目%1").arg(i), QStringLiteral("p%1").arg(i));
        grid->setArtists(artists);
        Window shown(grid, 800, 600);
        QTRY_VERIFY(grid->tileAt(0));
        // At 800 by 600 no more than thirty tile widgets may exist; on failure the message prints
        // the actual count.
        QVERIFY2(grid->tileWidgetCount() <= 6 * 5, qPrintable(QString::number(grid->tileWidgetCount())));

        // After scrolling to the last item its tile exists, the first tile is gone, the count
        // stays within the same bound, and the tile lies inside the viewport.
        grid->ensureIndexVisible(9999);
        QTRY_VERIFY(grid->tileAt(9999));
        QCOMPARE(labelText(grid->tileAt(9999), "nameLabel"), QStringLiteral("节目9999"));
        QCOMPARE(grid->tileAt(0), nullptr);
        QVERIFY(grid->tileWidgetCount() <= 6 * 5);
        QVERIFY(grid->tileAt(9999)->geometry().bottom() < grid->viewport()->height());
    }

    void tiles_data()
    {
        QTest::addColumn<std::optional<QString>>("artMedium");
        QTest::addColumn<bool>("avatar");
        QTest::newRow("with artwork")
            << std::optional<QString>(QStringLiteral("art/zdjt_medium.jpg")) << true;
        // Absent artwork hides the avatar and leaves its address empty.
        QTest::newRow("without artwork") << std::optional<QString>() << false;
        // Presence decides, not the value.
        QTest::newRow("empty artwork path") << std::optional<QString>(QString()) << true;
    }
    void tiles()
    {
        QFETCH(std::optional<QString>, artMedium);
        QFETCH(bool, avatar);
        Artist a = programme(12, QStringLiteral("真道讲台"), QStringLiteral("zdjt"));
        a.artMedium = artMedium;

        auto *tile = new ArtistItem(a);
        Window shown(tile, 160, 160);
        auto *picture = tile->findChild<NetworkAvatar *>(QStringLiteral("avatar"));
        QVERIFY(picture);
        QCOMPARE(picture->isVisible(), avatar);
        // The address comes from the short name, never from artMedium.
        QCOMPARE(picture->url(), avatar ? QUrl(imageUrl(QStringLiteral("zdjt"))) : QUrl());
        // The static helper must agree with the widget: an address when artwork is present,
        // nullopt when it is absent.
        QCOMPARE(ArtistItem::avatarUrl(a), avatar ? std::optional<QString>(imageUrl("zdjt")) : std::nullopt);
        QCOMPARE(labelText(tile, "nameLabel"), QStringLiteral("真道讲台"));
        // Besides the text, the name label is bold, the tile shows a pointing-hand cursor, and its
        // accessible name is the programme name.
        QVERIFY(tile->findChild<QLabel *>(QStringLiteral("nameLabel"))->font().bold());
        QCOMPARE(labelText(tile, "onewordLabel"), QStringLiteral("每日灵修"));
        QCOMPARE(tile->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(tile->accessibleName(), QStringLiteral("真道讲台"));
    }

    void longDescriptionTakesTwoLines()
    {
        Artist a = programme(12, QStringLiteral("真道讲台"), QStringLiteral("zdjt"));
        // Repeating the sentence six times makes it far longer than two lines at a tile width of
        // 160.
        a.oneword = QString(QStringLiteral("神爱世人，甚至将他的独生子赐给他们。")).repeated(6);
        auto *tile = new ArtistItem(a);
        Window shown(tile, 160, 160);
        auto *oneword = tile->findChild<QLabel *>(QStringLiteral("onewordLabel"));
        // Elided to exactly two lines: one line break, ending in the ellipsis character.
        QTRY_COMPARE(oneword->text().count(QLatin1Char('\n')), 1);
        QVERIFY(oneword->text().endsWith(QChar(0x2026)));
        // The full, unelided text stays available as a plain-text tooltip.
        QCOMPARE(oneword->toolTip(), Qt::convertFromPlainText(a.oneword));
        // The label must be tall enough to show both lines.
        QVERIFY(oneword->height() >= 2 * oneword->fontMetrics().lineSpacing());
    }

    void tapOpensTheProgrammeDetail()
    {
        Artist a = programme(12, QStringLiteral("真道讲台"), QStringLiteral("zdjt"));
        Navigator navigator;
        navigator.resize(480, 640);
        auto *tile = new ArtistItem(a);
        // Pushing with no transition makes depth changes take effect at once, so they can be
        // checked straight after the click.
        navigator.push(PageRoute { tile, QString(), PageTransition::None });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        // A click on the tile pushes the detail screen as the second page.
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(navigator.depth(), 2);
        QVERIFY(dynamic_cast<ArtistDetailScreen *>(navigator.currentPage()));
        // Record mode with the tile's programme: its episodes are asked for by short name.
        QTRY_COMPARE(m_host.requestsTo(kJsonHost, QStringLiteral("/all_zdjt_songs.json")).size(), 1);
        QVERIFY(m_host.requestsTo(kCatalogHost, kArtistsPath).isEmpty());

        // A press released off the card is taken back.
        QVERIFY(navigator.pop());
        QTRY_COMPARE(navigator.currentPage(), tile);
        // A press inside the tile and a release outside it must not navigate: the depth stays at
        // one.
        QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-20, -20));
        QCOMPARE(navigator.depth(), 1);
    }
};

// QTEST_MAIN creates the application object and runs every private slot with its _data rows; the
// moc include supplies the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestArtistScreens)
#include "tst_artist_screens.moc"
