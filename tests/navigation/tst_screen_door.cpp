// The screen door with the app's own screens, offscreen on the real play
// queue and catalogue processors against the HTTPS test host: each open
// function pushes the screen the app registers, with the standard
// transition, onto the navigator of the widget it is called from; a widget
// on no navigator makes nothing, and a screen without a factory is said in
// the log and opens nothing.
#include <QNetworkAccessManager>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

#include "../providers/fake_audio_player.h"
#include "../repositories/catalogue_fixture.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "navigation/navigator.h"
#include "navigation/screen_door.h"
#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/images/qt_network_image_cache.h"
#include "scope/scope.h"

using Opener = std::function<QWidget *(QWidget *from)>;
Q_DECLARE_METATYPE(Opener)

namespace {

Album album()
{
    Album a;
    a.id = 12;
    a.name = QStringLiteral("恩典之路");
    a.albumCategoryId = 4000;
    a.songCount = 3;
    return a;
}

const AlbumCategory kCategory { 4000, QStringLiteral("讲道信息"), QStringLiteral("cat/4000.png") };
const BibleBook kBook { 1, QStringLiteral("创世记"), QStringLiteral("创") };

Song episode()
{
    Song s;
    s.id = 1;
    s.albumId = 12;
    s.title = QStringLiteral("第一课");
    return s;
}

// Every open function, named as its log line names it, with the class of
// the screen the app opens through it.
void addOpeners()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("screenClass");
    const Artist programme = catalogue_fixture::programme(7, QStringLiteral("zdjt"));

    QTest::newRow("player") << Opener([](QWidget *w) { return ScreenDoor::openPlayer(w, false); })
                            << "PlayPage";
    QTest::newRow("album") << Opener([](QWidget *w) { return ScreenDoor::openAlbum(w, album(), kCategory); })
                           << "AlbumDetailScreen";
    QTest::newRow("album category") << Opener([](QWidget *w) {
        return ScreenDoor::openAlbumCategory(w, kCategory);
    }) << "AlbumCategoryDetailSliverScreen";
    QTest::newRow("programme") << Opener([programme](QWidget *w) {
        return ScreenDoor::openArtist(w, programme);
    }) << "ArtistDetailScreen";
    QTest::newRow("archive") << Opener([programme](QWidget *w) {
        return ScreenDoor::openArchive(w, programme);
    }) << "ArtistPastScreen";
    QTest::newRow("chapters") << Opener([](QWidget *w) { return ScreenDoor::openChapters(w, kBook); })
                              << "BibleChapterScreen";
    QTest::newRow("verses") << Opener([](QWidget *w) {
        return ScreenDoor::openVerses(w, kBook, BibleChapter { 1, 1 });
    }) << "BibleVerseScreen";
    QTest::newRow("search") << Opener([](QWidget *w) { return ScreenDoor::openSearch(w); }) << "SearchPage";
    QTest::newRow("text page") << Opener([](QWidget *w) { return ScreenDoor::openTextPage(w, episode()); })
                               << "SongHtmlTextPage";
}

} // namespace

class TestScreenDoor : public QObject
{
    Q_OBJECT
    TestHost m_host;
    QTemporaryDir m_root;
    QNetworkAccessManager m_http;
    std::unique_ptr<Scope> m_scope;
    std::unique_ptr<Navigator> m_navigator;
    // A widget inside the first page, as a card sits inside a list.
    QWidget *m_card = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(catalogue_fixture::start(m_host));
        QVERIFY(m_root.isValid());
        FakeAudioPlayerPlugin::install();
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("PathProviderPlugin"), std::make_unique<TempPathProvider>(m_root.path()));
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("NetworkImageCachePlugin"), std::make_unique<QtNetworkImageCache>());
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void init()
    {
        registerScreenFactories();
        catalogue_fixture::reset(m_host);
        // Nothing a screen loads leaves the loopback host.
        CdnSettings &cdn = GlobalCdnConfig::settings();
        cdn.img = m_host.hostPort(QStringLiteral("img.localhost"));
        cdn.html = m_host.hostPort(QStringLiteral("html.localhost"));
        cdn.dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));

        auto model = std::make_shared<SongModel>();
        model->initAudioPlayer();
        m_scope = std::make_unique<Scope>();
        m_scope->provideValue<SongModel>(model);
        m_scope->provideLazy<AbpMarkBloc>(
            [] { return AbpMarkBloc::create(); }, [](AbpMarkBloc &b) { b.close(); });
        m_scope->provideValue<kesapp_repository::KesappRepository>(
            std::make_shared<kesapp_repository::KesappRepository>(
                std::make_shared<kesapp_api::KesappApiClient>(
                    &m_http, m_host.hostPort(QStringLiteral("search.localhost")))));
        Scope::setRoot(m_scope.get());

        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(480, 800);
        auto *first = new QWidget;
        auto *list = new QWidget(first);
        m_card = new QWidget(list);
        (new QVBoxLayout(first))->addWidget(list);
        m_navigator->push(PageRoute { first, QString(), PageTransition::None });
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
    }
    void cleanup()
    {
        // No test's factories outlive it.
        ScreenDoor::setFactories({});
        m_navigator.reset();
        Scope::setRoot(nullptr);
        m_scope->end();
        m_scope.reset();
    }

    void opensTheAppsScreenOnTheCallersNavigator_data() { addOpeners(); }
    void opensTheAppsScreenOnTheCallersNavigator()
    {
        QFETCH(Opener, open);
        QFETCH(QString, screenClass);
        QWidget *page = open(m_card);
        QVERIFY(page);
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), screenClass);
        QCOMPARE(m_navigator->depth(), 2);
        QCOMPARE(m_navigator->currentPage(), page);
        QVERIFY(m_navigator->currentRouteName().isEmpty());
        // The standard transition fades the page in; sliding from the
        // bottom would not.
        QVERIFY(m_navigator->isInTransition());
        QVERIFY(page->graphicsEffect());
        QTRY_VERIFY(!m_navigator->isInTransition());
        QCOMPARE(m_navigator->currentPage(), page);
    }

    // Nothing is made for a widget on no navigator: a screen that would
    // start loading and then be dropped.
    void makesNothingOffANavigator_data() { addOpeners(); }
    void makesNothingOffANavigator()
    {
        QFETCH(Opener, open);
        int made = 0;
        auto count = [&made] {
            ++made;
            return new QWidget;
        };
        ScreenFactories counting;
        counting.player = [count](bool) { return count(); };
        counting.album = [count](const Album &, const std::optional<AlbumCategory> &) { return count(); };
        counting.albumCategory = [count](const AlbumCategory &) { return count(); };
        counting.artist = [count](const Artist &) { return count(); };
        counting.archive = [count](const Artist &) { return count(); };
        counting.chapters = [count](const BibleBook &) { return count(); };
        counting.verses = [count](const BibleBook &, const BibleChapter &) { return count(); };
        counting.search = [count] { return count(); };
        counting.textPage = [count](const Song &) { return count(); };
        ScreenDoor::setFactories(counting);

        QWidget loose;
        QWidget child(&loose);
        QCOMPARE(open(&child), nullptr);
        QCOMPARE(made, 0);
        // The same factories do make the screen from the navigator.
        QWidget *page = open(m_card);
        QVERIFY(page);
        QCOMPARE(made, 1);
        QCOMPARE(m_navigator->currentPage(), page);
    }

    void unregisteredScreenOpensNothing_data() { addOpeners(); }
    void unregisteredScreenOpensNothing()
    {
        QFETCH(Opener, open);
        ScreenDoor::setFactories({});
        QWidget *first = m_navigator->currentPage();
        const QString line = QStringLiteral("open %1: no screen registered")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(line));
        QCOMPARE(open(m_card), nullptr);
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(m_navigator->currentPage(), first);
        QVERIFY(!m_navigator->isInTransition());
    }
};

QTEST_MAIN(TestScreenDoor)
#include "tst_screen_door.moc"
