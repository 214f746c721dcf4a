// The home screen offscreen, on the real processors, play queue and usage
// marks, against the HTTPS test host (catalogue lists, the short-link and
// count services), with fakes only at the plug-in seams (audio player,
// share sheet): switching sections, the More page's content lines, the
// back action while audio plays, sharing the app, the floating record and
// the search screen.
#include <QNetworkAccessManager>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <memory>

#include "../providers/fake_audio_player.h"
#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "navigation/navigator.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_category_grid.h"
#include "screens/album_category_item.h"
#include "screens/album_category_page.h"
#include "screens/album_category_screen.h"
#include "screens/artist_category_screen.h"
#include "screens/bible_book_embbed_home_page.h"
#include "screens/bible_book_screen.h"
#include "screens/bottom_nav_home_page.h"
#include "screens/home_more_embbed_page.h"
#include "screens/player/app_bar_record.h"
#include "search/view/search_page.h"
#include "share_sheet.h"
#include "support/await.h"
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

} // namespace

class TestHome : public QObject
{
    Q_OBJECT
    TestHost m_host;
    QNetworkAccessManager m_http;
    DismissedShareSheet *m_sheet = nullptr;
    std::unique_ptr<Scope> m_scope;
    std::shared_ptr<SongModel> m_model;
    std::unique_ptr<Navigator> m_navigator;
    ToastLayer *m_toasts = nullptr;
    BottomNavHomePage *m_home = nullptr;

    Song episode(qint64 id) const
    {
        Song s;
        s.id = id;
        s.title = QStringLiteral("第%1篇").arg(id);
        s.path = m_host.origin(kMedia) + QStringLiteral("/a/%1.mp3").arg(id);
        return s;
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
        QVERIFY(start(m_host));
        FakeAudioPlayerPlugin::install();
        auto sheet = std::make_unique<DismissedShareSheet>();
        m_sheet = sheet.get();
        PluginRegistry::instance().registerPlugin(QStringLiteral("SharePlugin"), std::move(sheet));
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void init()
    {
        // Every host of the app on the test server, so nothing leaves loopback.
        reset(m_host);
        CdnSettings &cdn = GlobalCdnConfig::settings();
        for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table())
            cdn.*setting.member = m_host.hostPort(QStringLiteral("cdn.localhost"));
        cdn.albumJson = m_host.hostPort(kCatalogHost);
        cdn.json = m_host.hostPort(kJsonHost);
        cdn.tinyUrl = m_host.hostPort(kTiny);
        m_host.serve(kCount, kAppShared, Answer::json("{}"));
        m_sheet->subjects.clear();

        m_model = std::make_shared<SongModel>();
        m_model->initAudioPlayer();
        m_scope = std::make_unique<Scope>();
        m_scope->provideValue<SongModel>(m_model);
        m_scope->provideLazy<AbpMarkBloc>(
            [] { return AbpMarkBloc::create(); }, [](AbpMarkBloc &b) { b.close(); });
        m_scope->provideValue<kesapp_repository::KesappRepository>(
            std::make_shared<kesapp_repository::KesappRepository>(
                std::make_shared<kesapp_api::KesappApiClient>(&m_http, m_host.hostPort(kSearch))));
        Scope::setRoot(m_scope.get());

        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(480, 800);
        m_toasts = new ToastLayer(m_navigator.get());
        m_home = new BottomNavHomePage;
        m_navigator->push(PageRoute { m_home, QString(), PageTransition::None });
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    void cleanup()
    {
        m_navigator.reset();
        Scope::setRoot(nullptr);
        m_scope->end();
        m_scope.reset();
        m_model.reset();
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
