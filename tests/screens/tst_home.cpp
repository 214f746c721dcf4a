// The home screen offscreen, on the real processors, play queue and usage
// marks, against the HTTPS test host (catalogue lists, the short-link and
// count services), with fakes only at the plug-in seams (audio player,
// share sheet): switching sections, the More page's content lines, the
// back action while audio plays, sharing the app, the floating record (and
// the room the sections' lists keep for it) and the search screen.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>

#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "models/song_texts.h"
#include "navigation/navigator.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_category_detail_sliver_page.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_category_grid.h"
#include "screens/album_category_item.h"
#include "screens/album_category_page.h"
#include "screens/album_category_screen.h"
#include "screens/artist_category_page.h"
#include "screens/artist_category_screen.h"
#include "screens/artist_detail_page.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_grid.h"
#include "screens/artist_item.h"
#include "screens/bible_book_embbed_home_page.h"
#include "screens/bible_book_grid.h"
#include "screens/bible_book_item.h"
#include "screens/bible_book_screen.h"
#include "screens/bible_chapter_grid.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bottom_nav_home_page.h"
#include "screens/home_more_embbed_page.h"
#include "screens/player/app_bar_record.h"
#include "screens/song_item.h"
#include "screens/song_item_list.h"
#include "search/view/search_page.h"
#include "share_sheet.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/records.h"
#include "support/test_host.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"
#include "widgets/toast_layer.h"

using namespace catalogue_fixture;
using namespace std::chrono_literals;
using Answer = TestHost::Answer;

Q_DECLARE_METATYPE(TestHost::Answer)

namespace {

const QString kCount = QStringLiteral("count.cdn.localhost");
const QString kTiny = QStringLiteral("tiny.localhost");
const QString kMedia = QStringLiteral("media.localhost");
const QString kSearch = QStringLiteral("search.localhost");
const QString kAppShared = QStringLiteral("/api/app/app/mark-app-shared");
const QString kSongShared = QStringLiteral("/api/app/song/mark-song-shared");
const QString kPlayingNote = QString::fromUtf8("音频播放中...\n为了更好的播放体验，请不要退出 app。\n"
                                               "如果需要使用其他 app 的话，请 返回桌面，谢谢。\n"
                                               "以后会优化后台音频播放功能。");

QList<qint64> idRange(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids << id;
    return ids;
}

// The user closes every sheet offered without sharing.
class DismissedShareSheet : public ShareSheet
{
public:
    QStringList subjects;
    void share(const QString &, const QString &subject, const QRect &) override { subjects << subject; }
};

void chooseTab(QTabBar *bar, int index)
{
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// The lists of the home sections the record can float over.
enum class ListKind { TodaysEpisodes, ProgrammeGrid, BibleBooks, AlbumCategories, MoreCategories };

// n episodes of the day's programme in the feed's own format, 第1讲 to 第n讲.
QByteArray todaysEpisodes(int n)
{
    QJsonArray entries;
    for (int i = 1; i <= n; ++i) {
        entries.append(QJsonObject { { "url", QStringLiteral("https://media.localhost/today/%1.mp3").arg(i) },
            { "sermon_id", QString::number(i) }, { "series_title", QStringLiteral("今日") },
            { "sermon_publish_up", QStringLiteral("2024-03-15") },
            { "sermon_notes", QStringLiteral("第%1讲").arg(i) },
            { "avatar_sq", QStringLiteral("https://img.localhost/today.png") } });
    }
    return QJsonDocument(entries).toJson(QJsonDocument::Compact);
}

// As far down as the list goes. The header over the day's episodes takes
// the first part of the way, so the list is asked again until it stays.
void scrollToEnd(QAbstractScrollArea *list)
{
    QScrollBar *bar = list->verticalScrollBar();
    for (int i = 0; i < 10; ++i) {
        bar->setValue(bar->maximum());
        QTest::qWait(20);
        if (bar->value() == bar->maximum())
            return;
    }
}

QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

Q_DECLARE_METATYPE(ListKind)

class TestHome : public QObject
{
    Q_OBJECT
    TestHost m_host;
    QNetworkAccessManager m_http;
    DismissedShareSheet *m_sheet = nullptr;
    std::optional<AppFixture> m_app;
    std::shared_ptr<SongModel> m_model;
    QPointer<Navigator> m_navigator;
    ToastLayer *m_toasts = nullptr;
    BottomNavHomePage *m_home = nullptr;

    Song episode(qint64 id) const
    {
        return records::song(
            id, QStringLiteral("第%1篇").arg(id), m_host.origin(kMedia) + QStringLiteral("/a/%1.mp3").arg(id));
    }

    void tapNav(int index) { QTest::mouseClick(m_home->navItem(index), Qt::LeftButton); }
    QToolButton *action(const char *name) const
    {
        return m_home->findChild<QToolButton *>(QString::fromLatin1(name));
    }
    QWidget *body() const { return m_home->findChild<QWidget *>(QStringLiteral("homeBody")); }
    int appSharedMarks() const { return int(m_host.requestsTo(kCount, kAppShared).size()); }

private Q_SLOTS:
    void initTestCase()
    {
        registerScreenFactories();
        QVERIFY(start(m_host));
        auto sheet = std::make_unique<DismissedShareSheet>();
        m_sheet = sheet.get();
        PluginRegistry::instance().registerPlugin(QStringLiteral("SharePlugin"), std::move(sheet));
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void init()
    {
        // Every host of the app on the test server, so nothing leaves loopback.
        resetEveryHost(m_host);
        GlobalCdnConfig::settings().tinyUrl = m_host.hostPort(kTiny);
        m_host.serve(kCount, kAppShared, Answer::json("{}"));
        m_sheet->subjects.clear();

        m_app.emplace(AppParts()
                          .withSearch(AppFixture::searchRepository(&m_http, m_host.hostPort(kSearch)))
                          .withNavigator(480, 800)
                          .withToasts());
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        m_toasts = m_app->toasts();
        m_home = new BottomNavHomePage;
        m_app->push(m_home);
        QVERIFY(m_app->show());
    }
    void cleanup()
    {
        m_model.reset();
        m_app.reset();
    }

    // Each switch makes the section anew and drops the old one, so the More
    // page is back on its first tab; a tap on the item shown changes nothing.
    void sectionsAreMadeAnewOnEachSwitch()
    {
        QCOMPARE(m_home->selectedIndex(), 0);
        QVERIFY(qobject_cast<ArtistCategoryScreen *>(m_home->section()));
        QVERIFY(body()->isAncestorOf(m_home->section()));

        tapNav(3);
        QPointer<HomeMoreEmbbedPage> more = qobject_cast<HomeMoreEmbbedPage *>(m_home->section());
        QVERIFY(more);
        QCOMPARE(more->tabBar()->tabText(more->currentIndex()), QStringLiteral("Elmond"));
        chooseTab(more->tabBar(), 2);
        QCOMPARE(more->currentIndex(), 2);

        tapNav(3);
        QCOMPARE(m_home->section(), more.data());
        QCOMPARE(more->currentIndex(), 2);

        tapNav(1);
        QVERIFY(more.isNull());
        QVERIFY(qobject_cast<AlbumCategoryScreen *>(m_home->section()));
        QCOMPARE(m_home->selectedIndex(), 1);

        tapNav(3);
        more = qobject_cast<HomeMoreEmbbedPage *>(m_home->section());
        QVERIFY(more);
        QCOMPARE(more->currentIndex(), 0);
        QCOMPARE(more->tabBar()->tabText(0), QStringLiteral("Elmond"));
        QVERIFY(more->isVisible());

        // The Bible section: the Old Testament first, the New one made when chosen.
        tapNav(2);
        auto *bible = qobject_cast<BibleBookEmbbedHomePage *>(m_home->section());
        QVERIFY(bible);
        QCOMPARE(bible->tabBar()->tabText(0), QString::fromUtf8("旧约"));
        QCOMPARE(bible->tabBar()->tabText(1), QString::fromUtf8("新约"));
        auto *oldTestament = qobject_cast<BibleBookScreen *>(bible->viewAt(0));
        QVERIFY(oldTestament);
        QVERIFY(!oldTestament->newTestament());
        QVERIFY(!bible->viewAt(1));
        chooseTab(bible->tabBar(), 1);
        auto *newTestament = qobject_cast<BibleBookScreen *>(bible->viewAt(1));
        QVERIFY(newTestament);
        QVERIFY(newTestament->newTestament());

        // Only the selected item is in the accent colour.
        for (int i = 0; i < BottomNavHomePage::sectionCount; ++i) {
            const QColor text = m_home->navItem(i)->palette().color(QPalette::ButtonText);
            QCOMPARE(text == Theme::current().secondary, i == 2);
        }
    }

    // Each line of the More page shows its own categories from the app's
    // category file; a line's list is loaded only once its tab is chosen.
    void moreLinesShowTheirCategories_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<qint64>>("ids");

        QTest::newRow("Elmond") << 0 << "Elmond" << idRange(3000, 3008);
        QTest::newRow("Corvin") << 1 << "Corvin" << idRange(401, 414);
        QTest::newRow("有声灵修") << 2 << QString::fromUtf8("有声灵修") << idRange(1001, 1009);
        QTest::newRow("Brisa") << 3 << "Brisa" << idRange(5000, 5006);
    }
    void moreLinesShowTheirCategories()
    {
        QFETCH(int, tab);
        QFETCH(QString, label);
        QFETCH(QList<qint64>, ids);

        tapNav(3);
        auto *more = qobject_cast<HomeMoreEmbbedPage *>(m_home->section());
        QVERIFY(more);
        QCOMPARE(more->tabBar()->count(), 4);
        QCOMPARE(more->tabBar()->tabText(tab), label);
        for (int i = 1; i < more->count(); ++i)
            QVERIFY(!more->viewAt(i));

        chooseTab(more->tabBar(), tab);
        QCOMPARE(more->currentIndex(), tab);
        QCOMPARE(more->tabBar()->tabTextColor(tab), Theme::current().secondary);
        for (int i = 1; i < more->count(); ++i)
            QCOMPARE(more->viewAt(i) != nullptr, i == tab);

        auto *screen = qobject_cast<AlbumCategoryScreen *>(more->viewAt(tab));
        QVERIFY(screen);
        auto *page = qobject_cast<AlbumCategoryPage *>(screen->page());
        QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
        QList<qint64> shown;
        for (AlbumCategoryItem *tile : page->grid()->tiles())
            shown << tile->albumCategory().id;
        std::sort(shown.begin(), shown.end());
        QCOMPARE(shown, ids);
    }

    // The back action is refused with the note each time while audio plays,
    // and let through otherwise (leaving the app from its first screen).
    void backActionWhileAudioPlays_data()
    {
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("pauseAfter");
        QTest::addColumn<bool>("refused");

        QTest::newRow("nothing played") << false << false << false;
        QTest::newRow("playing") << true << false << true;
        QTest::newRow("queue set, paused") << true << true << false;
    }
    void backActionWhileAudioPlays()
    {
        QFETCH(bool, play);
        QFETCH(bool, pauseAfter);
        QFETCH(bool, refused);

        if (play) {
            m_model->setSongs({ episode(1) });
            QCoro::Task<> started = m_model->play(episode(1));
            await(std::move(started));
            QVERIFY(m_model->isPlaying());
            if (pauseAfter)
                m_model->setPlaying(false);
        }
        QSignalSpy leave(m_navigator.get(), &Navigator::leaveRequested);
        QObject context;
        QStringList shown;
        QList<ToastStyle> styles;
        connect(m_toasts, &ToastLayer::messageShown, &context, [&](const QString &text) {
            shown << text;
            styles << m_toasts->currentStyle();
        });

        for (int i = 0; i < 2; ++i) {
            QCOMPARE(m_navigator->maybePop(), !refused);
            QCOMPARE(m_navigator->currentPage(), m_home);
        }
        QCOMPARE(leave.count(), refused ? 0 : 2);
        QCOMPARE(shown.size(), refused ? 2 : 0);
        for (int i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i], kPlayingNote);
            QCOMPARE(styles[i].duration, 3000ms);
            QCOMPARE(styles[i].textColor, Theme::current().secondary);
            QCOMPARE(styles[i].background, Theme::current().background);
            QCOMPARE(styles[i].fontSize, 12);
        }
    }

    // One app-shared mark per tap, sent without waiting for the short link,
    // whatever the short-link service answers and although every sheet is
    // dismissed.
    void shareMarksOncePerTap_data()
    {
        QTest::addColumn<Answer>("shortLink");
        QTest::addColumn<int>("taps");

        Answer slow = Answer::json("{\"tinyUrl\":\"c0de\"}");
        slow.delay = 3000ms;
        QTest::newRow("one tap") << Answer::json("{\"tinyUrl\":\"c0de\"}") << 1;
        QTest::newRow("two taps") << Answer::json("{\"tinyUrl\":\"c0de\"}") << 2;
        QTest::newRow("short-link service fails") << Answer::withStatus(500) << 1;
        QTest::newRow("slow short link") << slow << 1;
    }
    void shareMarksOncePerTap()
    {
        QFETCH(Answer, shortLink);
        QFETCH(int, taps);
        m_host.serve(kTiny, QStringLiteral("/"), shortLink);

        QToolButton *share = action("homeShareButton");
        QVERIFY(share);
        for (int i = 0; i < taps; ++i)
            QTest::mouseClick(share, Qt::LeftButton);

        QTRY_COMPARE(appSharedMarks(), taps);
        if (shortLink.delay > 0ms)
            QVERIFY(m_sheet->subjects.isEmpty()); // the mark did not wait for the share
        QTRY_COMPARE(m_sheet->subjects.size(), taps);
        for (const QString &subject : std::as_const(m_sheet->subjects))
            QCOMPARE(subject, QString::fromUtf8("邀请您使用 Lumora APP"));
        QCOMPARE(m_host.requestsTo(kTiny, QStringLiteral("/")).size(), taps);

        // Nothing more comes of a dismissed share.
        QTest::qWait(300);
        QCOMPARE(appSharedMarks(), taps);
    }

    // The floating record shows only once a queue is set, at the body's
    // bottom right, above whatever section is shown, following the window.
    void floatingRecordAppearsWithTheQueue()
    {
        QWidget *surface = m_home->findChild<QWidget *>(QStringLiteral("homeRecord"));
        QVERIFY(surface);
        QVERIFY(!surface->isVisible());

        m_model->setSongs({ episode(1) });
        QVERIFY(surface->isVisible());
        QVERIFY(m_home->record()->isVisible());
        QVERIFY(surface->isAncestorOf(m_home->record()));

        // From the disc's centre to the body's right and bottom edges.
        const qreal fromEdge = BottomNavHomePage::recordMargin + BottomNavHomePage::recordSurfaceDiameter / 2.0;
        const auto toRight = [&] {
            const QRect b = body()->geometry();
            return b.x() + b.width() - (surface->x() + surface->width() / 2.0);
        };
        const auto toBottom = [&] {
            const QRect b = body()->geometry();
            return b.y() + b.height() - (surface->y() + surface->height() / 2.0);
        };
        for (const QSize &size : { QSize(480, 800), QSize(760, 560) }) {
            tapNav(size.width() == 480 ? 1 : 3); // a new section is made under it
            m_navigator->resize(size);
            QTRY_COMPARE(body()->width(), size.width());
            QTRY_COMPARE(toRight(), fromEdge);
            QCOMPARE(toBottom(), fromEdge);
            QWidget *top = m_home->childAt(surface->geometry().center());
            QVERIFY(top == surface || surface->isAncestorOf(top));
        }
    }

    // The fault users met: the record lay over the share button of the last
    // episode, and the list could not scroll it out. Every list under the
    // record ends with room for it, whether the queue came before the list
    // or while it showed, so the last entry's control, reached by scrolling
    // or by the keyboard, is clear of the record and a click on it does
    // what it does anywhere else.
    void lastEntryComesOutFromUnderTheRecord_data()
    {
        QTest::addColumn<ListKind>("kind");
        QTest::addColumn<bool>("queueFirst");
        QTest::addColumn<bool>("byKeyboard");
        QTest::addColumn<QSize>("windowSize");

        // Two programme columns, three book columns, two category columns
        // for the 14 tiles of the More page's second line: the last row is
        // full, so a tile lies in the corner under the record.
        const QSize tall(400, 800);
        QTest::newRow("today's episodes, queue set while shown")
            << ListKind::TodaysEpisodes << false << false << tall;
        QTest::newRow("today's episodes, queue set first, keyboard")
            << ListKind::TodaysEpisodes << true << true << tall;
        QTest::newRow("programme grid") << ListKind::ProgrammeGrid << false << false << tall;
        QTest::newRow("Bible books") << ListKind::BibleBooks << true << false << tall;
        // The album section's three categories fill one row of three; only a
        // short window puts them under the record.
        QTest::newRow("album categories, short window, queue set while shown")
            << ListKind::AlbumCategories << false << false << QSize(480, 300);
        QTest::newRow("More page categories") << ListKind::MoreCategories << true << false << tall;
        QTest::newRow("More page categories, keyboard") << ListKind::MoreCategories << false << true << tall;
    }
    void lastEntryComesOutFromUnderTheRecord()
    {
        QFETCH(ListKind, kind);
        QFETCH(bool, queueFirst);
        QFETCH(bool, byKeyboard);
        QFETCH(QSize, windowSize);
        const qint64 today = ArtistCategoryPage::todayArtist(QDateTime::currentDateTime()).id;
        m_host.serve(kCatalogHost, QStringLiteral("/artistCategory.json"), Answer::json("[]"));
        m_host.serve(
            kJsonHost, QStringLiteral("/all_%1_songs.json").arg(today), Answer::json(todaysEpisodes(30)));
        m_host.serve(kCount, kSongShared, Answer::json("{}"));
        m_navigator->resize(windowSize);
        QTRY_COMPARE(body()->width(), windowSize.width());
        if (queueFirst)
            m_model->setSongs({ episode(1) });
        // The section made anew, now that its lists are served.
        const int section = kind == ListKind::BibleBooks ? 2
            : kind == ListKind::AlbumCategories          ? 1
            : kind == ListKind::MoreCategories           ? 3
                                                         : 0;
        tapNav(section == 1 ? 2 : 1);
        tapNav(section);

        QAbstractScrollArea *list = nullptr;
        AlbumCategoryGrid *categories = nullptr;
        if (kind == ListKind::AlbumCategories || kind == ListKind::MoreCategories) {
            AlbumCategoryScreen *screen = nullptr;
            if (kind == ListKind::MoreCategories) {
                auto *more = qobject_cast<HomeMoreEmbbedPage *>(m_home->section());
                QVERIFY(more);
                chooseTab(more->tabBar(), 1);
                screen = qobject_cast<AlbumCategoryScreen *>(more->viewAt(1));
            } else {
                screen = qobject_cast<AlbumCategoryScreen *>(m_home->section());
            }
            QVERIFY(screen);
            auto *page = qobject_cast<AlbumCategoryPage *>(screen->page());
            QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
            categories = page->grid();
            QCOMPARE(categories->tiles().size(), kind == ListKind::MoreCategories ? 14 : 3);
            list = page->findChild<QScrollArea *>(QStringLiteral("albumCategoryScroll"));
            QVERIFY(list);
        } else if (kind == ListKind::BibleBooks) {
            auto *bible = qobject_cast<BibleBookEmbbedHomePage *>(m_home->section());
            QVERIFY(bible && bible->viewAt(0));
            auto *grid = bible->viewAt(0)->findChild<BibleBookGrid *>();
            QVERIFY(grid);
            QTRY_COMPARE(grid->count(), 39);
            list = grid;
        } else {
            auto *screen = qobject_cast<ArtistCategoryScreen *>(m_home->section());
            QVERIFY(screen);
            ArtistCategoryPage *page = screen->categoryPage();
            QTRY_COMPARE(page->states()->face(), StateView::Face::Loaded);
            if (kind == ListKind::TodaysEpisodes) {
                auto *todayView = dynamic_cast<ArtistDetailScreen *>(page->viewAt(0));
                QVERIFY(todayView);
                SongItemList *songs = todayView->detailPage()->list();
                QTRY_COMPARE(songs->count(), 30);
                list = songs;
            } else {
                chooseTab(page->tabBar(), 1);
                QVERIFY(page->viewAt(1));
                auto *grid = page->viewAt(1)->findChild<ArtistGrid *>();
                QVERIFY(grid);
                QTRY_COMPARE(grid->count(), 30);
                list = grid;
            }
        }
        QTRY_VERIFY(list->isVisible());
        // Laid out down to the body's bottom edge, where the record floats.
        QTRY_COMPARE(inWindow(list).bottom(), inWindow(body()).bottom());
        QScrollBar *bar = list->verticalScrollBar();
        // The categories' scroll area has settled: its scroll bar shows just
        // when there is somewhere to scroll, and the categories fill the
        // width left beside it.
        if (categories)
            QTRY_VERIFY(
                bar->isVisible() == (bar->maximum() > 0) && categories->width() == list->viewport()->width());
        // The short window's row of categories fits until the record needs room.
        if (kind != ListKind::AlbumCategories)
            QTRY_VERIFY(bar->maximum() > 0);
        QWidget *surface = m_home->recordSurface();
        if (!queueFirst) {
            QVERIFY(!surface->isVisible());
            const int flush = bar->maximum();
            m_model->setSongs({ episode(1) });
            // At least the record's height and its margin further to go; where
            // the entries fitted, some way to go at all.
            const int room = BottomNavHomePage::recordSurfaceDiameter + BottomNavHomePage::recordMargin;
            QTRY_VERIFY(flush > 0 ? bar->maximum() >= flush + room : bar->maximum() > 0);
        }
        QVERIFY(surface->isVisible());
        // The day's programme floats a record of its own over its episodes,
        // smaller than the home screen's: the list keeps the larger room.
        if (auto *songs = qobject_cast<SongItemList *>(list))
            QTRY_COMPARE(songs->bottomInset(), BottomNavHomePage::recordRoom);

        // The control the user goes for: the last episode's share button, or
        // the last tile.
        QWidget *target = nullptr;
        if (auto *songs = qobject_cast<SongItemList *>(list)) {
            const int last = songs->count() - 1;
            if (byKeyboard) {
                m_navigator->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
                songs->rowAt(0)->setFocus(Qt::TabFocusReason);
                QVERIFY(songs->rowAt(0)->hasFocus());
                for (int i = 0; i < last; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTRY_VERIFY(songs->rowAt(last) && songs->rowAt(last)->hasFocus());
            } else {
                scrollToEnd(list);
            }
            QVERIFY(songs->rowAt(last));
            target = songs->rowAt(last)->findChild<QToolButton *>(QStringLiteral("shareButton"));
        } else if (categories && byKeyboard) {
            const QList<AlbumCategoryItem *> tiles = categories->tiles();
            m_navigator->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
            tiles.first()->setFocus(Qt::TabFocusReason);
            QVERIFY(tiles.first()->hasFocus());
            for (int i = 0; i < tiles.size() - 1; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTRY_VERIFY(tiles.last()->hasFocus());
            target = tiles.last();
        } else if (categories) {
            scrollToEnd(list);
            target = categories->tiles().last();
        } else {
            scrollToEnd(list);
            if (auto *grid = qobject_cast<ArtistGrid *>(list))
                target = grid->tileAt(grid->count() - 1);
            else if (auto *books = qobject_cast<BibleBookGrid *>(list))
                target = books->tileAt(books->count() - 1);
        }
        QVERIFY(target && target->isVisible());

        const QRect record = inWindow(surface);
        const QRect control = inWindow(target);
        QVERIFY2(!control.intersects(record),
            qPrintable(QStringLiteral("control %1,%2 %3x%4 under the record at %5,%6")
                           .arg(control.x())
                           .arg(control.y())
                           .arg(control.width())
                           .arg(control.height())
                           .arg(record.x())
                           .arg(record.y())));
        // Nothing else lies over it either: a click at its middle reaches it.
        QWidget *window = m_navigator.get();
        const QPoint middle = control.center();
        QWidget *hit = window->childAt(middle);
        QVERIFY(hit == target || target->isAncestorOf(hit));
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, middle));

        switch (kind) {
        case ListKind::TodaysEpisodes: {
            // Shared as any episode row shares: a sheet titled with the
            // episode, and one mark.
            const Song song = static_cast<SongItemList *>(list)->songs().last();
            QCOMPARE(song.id, 30);
            QTRY_COMPARE(m_sheet->subjects, QStringList { SongTexts::title(song) });
            QTRY_COMPARE(m_host.requestsTo(kCount, kSongShared).size(), 1);
            break;
        }
        case ListKind::ProgrammeGrid: {
            QCOMPARE(m_navigator->depth(), 2);
            auto *opened = dynamic_cast<ArtistDetailScreen *>(m_navigator->currentPage());
            QVERIFY(opened);
            QCOMPARE(opened->detailPage()->artist().value_or(Artist {}).id,
                static_cast<ArtistGrid *>(list)->artists().last().id);
            break;
        }
        case ListKind::BibleBooks: {
            QCOMPARE(m_navigator->depth(), 2);
            auto *opened = dynamic_cast<BibleChapterScreen *>(m_navigator->currentPage());
            QVERIFY(opened);
            QCOMPARE(opened->book(), static_cast<BibleBookGrid *>(list)->books().last());
            break;
        }
        case ListKind::AlbumCategories:
        case ListKind::MoreCategories: {
            QCOMPARE(m_navigator->depth(), 2);
            auto *opened = dynamic_cast<AlbumCategoryDetailSliverScreen *>(m_navigator->currentPage());
            QVERIFY(opened);
            auto *albums = qobject_cast<AlbumCategoryDetailSliverPage *>(opened->page());
            QVERIFY(albums);
            QCOMPARE(albums->albumCategory(), categories->tiles().last()->albumCategory());
            break;
        }
        }
    }

    // The room is the home screen's, for what it hosts: a page pushed over
    // it keeps its record in its bar, and its long grid ends flush although
    // a queue is set.
    void pushedPagesKeepNoRoom()
    {
        m_model->setSongs({ episode(1) });
        m_navigator->resize(400, 800);
        BibleBook psalms;
        psalms.id = 19;
        psalms.name = QString::fromUtf8("诗篇");
        psalms.abbr = QString::fromUtf8("诗");
        auto *chapters = new BibleChapterScreen(psalms);
        m_navigator->push(PageRoute { chapters, QString(), PageTransition::None });
        auto *grid = chapters->findChild<BibleChapterGrid *>();
        QVERIFY(grid);
        QTRY_VERIFY(grid->count() > 100);
        QTRY_VERIFY(grid->isVisible() && grid->verticalScrollBar()->maximum() > 0);

        scrollToEnd(grid);
        QWidget *last = grid->tileWidgetAt(grid->count() - 1);
        QVERIFY(last);
        QCOMPARE(last->geometry().bottom() + 1 + grid->gap(), grid->viewport()->height());
    }

    // Search opens over the home screen; back returns to the same section.
    void searchOpensOverTheHomeScreen()
    {
        QToolButton *search = action("homeSearchButton");
        QVERIFY(search);
        QVERIFY(!search->toolTip().isEmpty());
        QCOMPARE(search->accessibleName(), search->toolTip());

        tapNav(1);
        QPointer<QWidget> section = m_home->section();
        QTest::mouseClick(search, Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 2);
        QVERIFY(dynamic_cast<SearchPage *>(m_navigator->currentPage()));
        QTRY_VERIFY(!m_navigator->isInTransition());

        QVERIFY(m_navigator->pop());
        QCOMPARE(m_navigator->currentPage(), m_home);
        QCOMPARE(m_home->selectedIndex(), 1);
        QVERIFY(section);
        QCOMPARE(m_home->section(), section.data());
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
