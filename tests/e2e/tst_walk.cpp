// The real program walked as a user walks it: the host's window with the
// real plug-ins and libApp, against the local catalogue host started here.
// Only the share sheet and the URL launcher are fakes, so nothing leaves the
// machine. The catalogue host hands the program its settings through the
// start-up configuration refresh, serves every list, page, image and
// synthesised episode, and keeps the usage marks and short links it receives
// in its own store, which the walks read.
#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTabBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <optional>

#include "../support/fake_share_sheet.h"
#include "../utils/fake_url_launcher.h"
#include "catalog_host.h"
#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "engine/engine_view_controller.h"
#include "main_window.h"
#include "mark_store.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "page/playing_now_list.h"
#include "page/playing_now_list_model.h"
#include "plugin_registry.h"
#include "providers/song_model.h"
#include "qt/qsettings_preferences_store.h"
#include "scope/scope.h"
#include "screens/album_card.h"
#include "screens/album_category_detail_sliver_page.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_category_item.h"
#include "screens/album_detail_page.h"
#include "screens/album_detail_screen.h"
#include "screens/album_songs_item.h"
#include "screens/album_songs_item_list.h"
#include "screens/anims/rotate_record_simple.h"
#include "screens/artist_detail_page.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_item.h"
#include "screens/bible_book_item.h"
#include "screens/bible_chapter_item.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_verse_list.h"
#include "screens/bible_verse_page.h"
#include "screens/bible_verse_screen.h"
#include "screens/bottom_nav_home_page.h"
#include "screens/my_app.h"
#include "screens/player/app_bar_record.h"
#include "screens/song_item.h"
#include "screens/song_item_list.h"
#include "search/items/search_album_card.h"
#include "search/items/search_results_list_view.h"
#include "search/view/search_page.h"
#include "widgets/state_view.h"

namespace {

// The first requests make the host's certificates and read its catalogue.
constexpr int kLoad = 30000;
// The start screen gives way after two seconds.
constexpr int kStartToHome = 20000;
// The first episode is synthesised when it is first asked for, then played.
constexpr int kFirstAudio = 90000;
constexpr int kSettle = 5000;

// "name:8443[/prefix]" of the deployment with the port the host really has.
QString withPort(const QString &setting, quint16 port)
{
    const QString hostPort = setting.section(QLatin1Char('/'), 0, 0);
    const qsizetype slash = setting.indexOf(QLatin1Char('/'));
    return hostPort.section(QLatin1Char(':'), 0, 0) + QLatin1Char(':') + QString::number(port)
        + (slash < 0 ? QString() : setting.mid(slash));
}

QList<qint64> ids(const QList<Song> &songs)
{
    QList<qint64> out;
    for (const Song &song : songs)
        out << song.id;
    return out;
}

// The first shown widget of that type and name under root, optionally with
// that accessible name (tiles carry their entry's name).
template <typename T> T *shown(const QWidget *root, const QString &name, const QString &accessibleName = {})
{
    if (!root)
        return nullptr;
    for (T *w : root->findChildren<T *>(name)) {
        if (w->isVisible() && (accessibleName.isEmpty() || w->accessibleName() == accessibleName))
            return w;
    }
    return nullptr;
}

void tap(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// A tab chosen by its label, with a click where the bar shows it.
bool chooseTab(QTabBar *bar, const QString &label)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (bar->tabText(i) != label)
            continue;
        const QRect place = bar->tabRect(i);
        if (bar->rect().contains(place.center()))
            QTest::mouseClick(bar, Qt::LeftButton, {}, place.center());
        else
            bar->setCurrentIndex(i); // scrolled out: as the bar's scroll buttons would bring it
        return bar->currentIndex() == i;
    }
    return false;
}

QMenu *shownMenu(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->objectName() == name && menu->isVisible())
            return menu;
    }
    return nullptr;
}

QList<int> currentRows(const PlayingNowListPage *page)
{
    QList<int> rows;
    const PlayingNowListModel *model = page->listModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row).data(PlayingNowListModel::IsCurrentRole).toBool())
            rows << row;
    }
    return rows;
}

// The search service's address is built into the program (port 8443) while
// the host listens on a free port. The program's requests for that one
// address go through this tunnel (an HTTP CONNECT proxy that opens nothing
// else) to the host; TLS runs end to end, so the host gets the program's own
// request.
class SearchTunnel
{
public:
    SearchTunnel(QString target, quint16 hostPort)
        : m_target(std::move(target))
        , m_hostPort(hostPort)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection())
                open(client);
        });
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    quint16 port() const { return m_server.serverPort(); }

private:
    void open(QTcpSocket *client)
    {
        QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        auto reading = std::make_shared<QMetaObject::Connection>();
        *reading = QObject::connect(client, &QTcpSocket::readyRead, client, [this, client, request, reading] {
            *request += client->readAll();
            const qsizetype end = request->indexOf("\r\n\r\n");
            if (end < 0) {
                if (request->size() > 8192)
                    client->abort();
                return;
            }
            QObject::disconnect(*reading);
            const QList<QByteArray> line = request->left(request->indexOf("\r\n")).split(' ');
            if (line.size() < 2 || line[0] != "CONNECT" || QString::fromLatin1(line[1]) != m_target) {
                client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            const QByteArray early = request->mid(end + 4);
            auto *upstream = new QTcpSocket(client);
            QObject::connect(upstream, &QTcpSocket::connected, client, [client, upstream, early] {
                client->write("HTTP/1.1 200 Connection established\r\n\r\n");
                upstream->write(early + client->readAll());
                QObject::connect(client, &QTcpSocket::readyRead, upstream,
                    [client, upstream] { upstream->write(client->readAll()); });
                QObject::connect(upstream, &QTcpSocket::readyRead, client,
                    [client, upstream] { client->write(upstream->readAll()); });
            });
            QObject::connect(
                upstream, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
            QObject::connect(upstream, &QTcpSocket::errorOccurred, client,
                [client](QAbstractSocket::SocketError) { client->disconnectFromHost(); });
            QObject::connect(
                client, &QTcpSocket::disconnected, upstream, [upstream] { upstream->disconnectFromHost(); });
            upstream->connectToHost(QHostAddress::LocalHost, m_hostPort);
        });
    }

    QTcpServer m_server;
    const QString m_target;
    const quint16 m_hostPort;
};

class SearchProxyFactory : public QNetworkProxyFactory
{
public:
    SearchProxyFactory(QString host, int port, quint16 tunnelPort)
        : m_host(std::move(host))
        , m_port(port)
        , m_tunnelPort(tunnelPort)
    { }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        if (query.peerHostName() == m_host && query.peerPort() == m_port)
            return { QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_tunnelPort) };
        return { QNetworkProxy(QNetworkProxy::NoProxy) };
    }

private:
    const QString m_host;
    const int m_port;
    const quint16 m_tunnelPort;
};

} // namespace

class TestWalk : public QObject
{
    Q_OBJECT

    QTemporaryDir m_state;
    std::unique_ptr<CatalogHost> m_host;
    std::unique_ptr<MarkStore> m_marks;
    std::unique_ptr<SearchTunnel> m_tunnel;
    std::unique_ptr<MainWindow> m_window;
    MyApp *m_app = nullptr;
    FakeShareSheet *m_share = nullptr;
    quint16 m_port = 0;
    // The host's CA is trusted system-wide (GStreamer reads only that store)
    // and there is a device to play to: episodes really play to their end.
    bool m_realPlayback = false;
    QStringList m_hostLog;

    Navigator *navigator() const { return m_app->navigator(); }
    QWidget *top() const { return navigator()->currentPage(); }
    bool settled() const { return !navigator()->isInTransition(); }
    // The page on top once it stands in place, if it is a T.
    template <typename T> T *topAs() const { return settled() ? qobject_cast<T *>(top()) : nullptr; }
    std::shared_ptr<SongModel> queue() const { return m_app->scope()->lookup<SongModel>(); }

    QList<MarkStore::Mark> marks(const QString &kind) const
    {
        QList<MarkStore::Mark> out;
        for (const MarkStore::Mark &mark : m_marks->lastMarks(100000)) {
            if (mark.kind == kind)
                out << mark;
        }
        return out;
    }
    int markCount(const QString &kind) const { return int(marks(kind).size()); }
    QList<qint64> playedSongIds() const
    {
        QList<qint64> out;
        for (const MarkStore::Mark &mark : marks(QStringLiteral("song-played")))
            out << mark.songId.value_or(-1);
        return out;
    }

    // Back as the user goes back: the back control of the page on top.
    [[nodiscard]] bool goBack()
    {
        if (!QTest::qWaitFor([this] { return settled(); }, kSettle))
            return false;
        QWidget *page = top();
        QToolButton *back = shown<QToolButton>(page, QStringLiteral("backButton"));
        if (!back) {
            qWarning().noquote() << "no back control on" << page->objectName();
            return false;
        }
        tap(back);
        return QTest::qWaitFor([this, page] { return settled() && top() != page; }, kSettle);
    }
    [[nodiscard]] bool backToHome()
    {
        for (int i = 0; i < 8 && navigator()->depth() > 1; ++i) {
            if (!goBack())
                return false;
        }
        return topAs<BottomNavHomePage>() != nullptr;
    }
    BottomNavHomePage *home() const
    {
        return qobject_cast<BottomNavHomePage *>(navigator()->pages().value(0));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_state.isValid());
        // A machine whose test script trusts a host CA system-wide hands it
        // in, so GStreamer can play from this host too.
        const QString trusted = qEnvironmentVariable("LUMORA_CATALOG_TEST_STATE");
        const bool caHandedIn = !trusted.isEmpty() && QFile::exists(trusted + "/tls/ca.pem");
        if (caHandedIn) {
            QDir().mkpath(m_state.filePath("tls"));
            for (const char *f : { "ca.pem", "ca.key" })
                QVERIFY(QFile::copy(trusted + "/tls/" + f, m_state.filePath(QStringLiteral("tls/") + f)));
        }
        CatalogHost::Options options;
        options.root = QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
        options.state = m_state.path();
        options.port = 0;
        m_host = std::make_unique<CatalogHost>(options);
        m_host->setLogger([this](const QString &line) {
            m_hostLog << line;
            if (m_hostLog.size() > 400)
                m_hostLog.removeFirst();
        });
        QVERIFY2(m_host->start(), qPrintable(m_host->error()));
        QVERIFY2(m_host->problems().isEmpty(), qPrintable(m_host->problems().join('\n')));
        m_port = m_host->port();
        m_marks
            = std::make_unique<MarkStore>(m_state.filePath("catalog.sqlite"), QStringLiteral("walkReader"));
        QVERIFY2(m_marks->isOpen(), qPrintable(m_marks->error()));

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(m_host->caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(tls);

        const QString search = Deployment::value("search-host");
        m_tunnel = std::make_unique<SearchTunnel>(search, m_port);
        QVERIFY(m_tunnel->listen());
        QNetworkProxyFactory::setApplicationProxyFactory(new SearchProxyFactory(
            search.section(':', 0, 0), search.section(':', 1, 1).toInt(), m_tunnel->port()));

        // The one setting the program is given: where its configuration
        // lives. Everything else comes from the start-up refresh. Written
        // where the host's preferences plug-in keeps them.
        {
            QSettingsPreferencesStore preferences(
                QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + "/preferences.ini");
            preferences.setString(
                PREF_KEY_CDN_VERSION_URL, withPort(Deployment::value("cdnVersionUrl"), m_port));
            QVERIFY(preferences.flush());
        }

        // Asked before the window: the media back end starts here, not in
        // the middle of the start screen's two seconds.
        const bool hasOutput = !QMediaDevices::audioOutputs().isEmpty();
        m_realPlayback = caHandedIn && hasOutput;
        if (!m_realPlayback)
            qInfo("No audio output device, or no host CA trusted system-wide (run through scripts/test.sh): "
                  "episodes are queued and the player opens, but the queue's own advance at an episode's "
                  "end and the played marks are not checked.");

        m_window = std::make_unique<MainWindow>();
        QVERIFY2(m_window->exitCode() == 0, qPrintable(m_window->viewController()->errorMessage()));
        m_app = qobject_cast<MyApp *>(m_window->viewController()->rootWidget());
        QVERIFY(m_app);
        QCOMPARE(top()->objectName(), QStringLiteral("splashPage"));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_share = FakeShareSheet::install();
        FakeUrlLauncher::install();
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        for (const QString &line : m_hostLog.mid(qMax(0, int(m_hostLog.size()) - 40)))
            qInfo().noquote() << "host:" << line;
        // The next walk starts on the home screen whatever this one left.
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        (void)QTest::qWaitFor([this] { return settled(); }, kSettle);
        while (navigator()->depth() > 1)
            navigator()->pop();
        (void)QTest::qWaitFor([this] { return settled(); }, kSettle);
    }

    void cleanupTestCase()
    {
        // The program first, while the host it talks to still answers.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PluginRegistry::instance().clear();
        QNetworkProxyFactory::setApplicationProxyFactory(nullptr);
        m_tunnel.reset();
        m_marks.reset();
        m_host.reset();
    }

    // Home after the start screen, whose configuration refresh reached the
    // host; a programme of a category; an episode plays and the queue moves
    // on by itself, each start marked played at the host; the player again
    // through the home screen's record, and the queue list.
    void programmeEpisodesPlayOneAfterAnother()
    {
        QTRY_VERIFY_WITH_TIMEOUT(topAs<BottomNavHomePage>(), kStartToHome);
        QCOMPARE(navigator()->depth(), 1);
        BottomNavHomePage *homePage = topAs<BottomNavHomePage>();
        QTRY_COMPARE_WITH_TIMEOUT(markCount(QStringLiteral("app-opened")), 1, kLoad);
        const CdnSettings served = CatalogHost::servedSettings(m_port);
        QCOMPARE(GlobalCdnConfig::settings().albumJson, served.albumJson);
        QCOMPARE(GlobalCdnConfig::settings().vdlAudio, served.vdlAudio);

        tap(homePage->navItem(0));
        QTabBar *categories = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (categories = shown<QTabBar>(homePage, QStringLiteral("categoryTabBar"))), kLoad);
        QVERIFY(chooseTab(categories, QStringLiteral("讲道信息")));
        ArtistItem *tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tile = shown<ArtistItem>(homePage, QStringLiteral("artistItem"), QStringLiteral("Verdell"))),
            kLoad);
        tap(tile);
        ArtistDetailScreen *programme = nullptr;
        QTRY_VERIFY((programme = topAs<ArtistDetailScreen>()));
        ArtistDetailPage *detail = programme->detailPage();
        QTRY_COMPARE_WITH_TIMEOUT(detail->states()->face(), StateView::Face::Loaded, kLoad);
        QCOMPARE(detail->artist()->shortName, QStringLiteral("vdl"));
        const QList<Song> episodes = detail->list()->songs();
        QVERIFY(episodes.size() >= 2);
        SongItem *row = nullptr;
        QTRY_VERIFY((row = detail->list()->rowAt(0)) && row->isVisible());
        tap(row);

        PlayPage *player = nullptr;
        QTRY_VERIFY((player = topAs<PlayPage>()));
        QVERIFY(player->autoPlay());
        const auto model = queue();
        QCOMPARE(ids(model->songs().value_or(QList<Song>())), ids(episodes));
        QCOMPARE(model->currentIndex(), qint64(0));
        QCOMPARE(model->currentArtist()->shortName, QStringLiteral("vdl"));
        if (m_realPlayback) {
            QTRY_VERIFY_WITH_TIMEOUT(model->currentIndex() >= 1, kFirstAudio);
            QTRY_VERIFY_WITH_TIMEOUT(
                playedSongIds().contains(episodes[0].id) && playedSongIds().contains(episodes[1].id), kLoad);
            for (const MarkStore::Mark &mark : marks(QStringLiteral("song-played"))) {
                if (mark.songId == episodes[0].id)
                    QCOMPARE(mark.albumId, episodes[0].albumId);
            }
        }

        QVERIFY(goBack());
        QVERIFY(top() == programme);
        QVERIFY(goBack());
        QVERIFY(top() == homePage);

        // The queue floats over the home screen as a record; a tap shows
        // the player on it as it is, starting nothing new.
        QTRY_VERIFY(homePage->recordSurface()->isVisible());
        tap(homePage->record()->record());
        QTRY_VERIFY((player = topAs<PlayPage>()));
        QVERIFY(!player->autoPlay());
        QCOMPARE(ids(model->songs().value_or(QList<Song>())), ids(episodes));

        QToolButton *queueButton = shown<QToolButton>(player, QStringLiteral("queueListButton"));
        QVERIFY(queueButton);
        tap(queueButton);
        PlayingNowListPage *list = nullptr;
        QTRY_VERIFY((list = topAs<PlayingNowListPage>()));
        QCOMPARE(list->listModel()->rowCount(), int(episodes.size()));
        if (episodes[0].title)
            QVERIFY2(list->rowText(0).contains(*episodes[0].title), qPrintable(list->rowText(0)));
        QTRY_COMPARE(currentRows(list), QList<int> { int(model->currentIndex()) });

        QVERIFY(goBack());
        QVERIFY(top() == player);
        QVERIFY(goBack());
        QVERIFY(top() == homePage);
    }

    // The Verdell section: a category, an album, its first episode: the
    // whole album is queued with its category and the player opens on it.
    void verdellAlbumIsQueuedWhole()
    {
        BottomNavHomePage *homePage = home();
        QVERIFY(homePage && top() == homePage);
        tap(homePage->navItem(1));
        AlbumCategoryItem *category = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((category = shown<AlbumCategoryItem>(homePage,
                                      QStringLiteral("albumCategoryItem"), QStringLiteral("讲道信息"))),
            kLoad);
        tap(category);
        AlbumCategoryDetailSliverScreen *categoryScreen = nullptr;
        QTRY_VERIFY((categoryScreen = topAs<AlbumCategoryDetailSliverScreen>()));
        QCOMPARE(categoryScreen->albumCategory().id, qint64(4000));
        auto *albums = categoryScreen->findChild<AlbumCategoryDetailSliverPage *>();
        QVERIFY(albums);
        QTRY_COMPARE_WITH_TIMEOUT(albums->states()->face(), StateView::Face::Loaded, kLoad);
        AlbumCard *card = nullptr;
        QTRY_VERIFY(
            (card = shown<AlbumCard>(albums, QStringLiteral("albumCard"), QStringLiteral("登山宝训"))));
        const Album album = card->album();
        tap(card);

        AlbumDetailScreen *albumScreen = nullptr;
        QTRY_VERIFY((albumScreen = topAs<AlbumDetailScreen>()));
        QCOMPARE(albumScreen->album(), album);
        auto *detail = albumScreen->findChild<AlbumDetailPage *>();
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->states()->face(), StateView::Face::Loaded, kLoad);
        const QList<Song> episodes = detail->songList()->songs();
        QCOMPARE(qint64(episodes.size()), album.songCount);
        for (const Song &song : episodes)
            QCOMPARE(song.albumId, std::optional<qint64>(album.id));
        AlbumSongsItem *row = nullptr;
        QTRY_VERIFY((row = detail->songList()->rowAt(0)) && row->isVisible());
        tap(row);

        PlayPage *player = nullptr;
        QTRY_VERIFY((player = topAs<PlayPage>()));
        QVERIFY(player->autoPlay());
        const auto model = queue();
        QCOMPARE(ids(model->songs().value_or(QList<Song>())), ids(episodes));
        QCOMPARE(model->currentIndex(), qint64(0));
        QCOMPARE(model->currentAlbum(), std::optional<Album>(album));
        QVERIFY(model->currentAlbumCategory());
        QCOMPARE(model->currentAlbumCategory()->id, qint64(4000));
        QVERIFY(!model->currentArtist());

        QVERIFY(backToHome());
    }

    // The Bible section: John 3 in Chinese with the English under it; the
    // English edition queues the book's chapters and plays chapter 3.
    void bibleChapterInTwoLanguagesAndItsReading()
    {
        BottomNavHomePage *homePage = home();
        QVERIFY(homePage && top() == homePage);
        tap(homePage->navItem(2));
        QTabBar *testaments = nullptr;
        QTRY_VERIFY((testaments = shown<QTabBar>(homePage, QStringLiteral("bibleTabs"))));
        QVERIFY(chooseTab(testaments, QStringLiteral("新约")));
        BibleBookItem *john = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((john = shown<BibleBookItem>(
                                      homePage, QStringLiteral("bibleBookTile"), QStringLiteral("约翰福音"))),
            kLoad);
        tap(john);
        BibleChapterScreen *chapters = nullptr;
        QTRY_VERIFY((chapters = topAs<BibleChapterScreen>()));
        BibleChapterItem *third = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((third = shown<BibleChapterItem>(
                                      chapters, QStringLiteral("bibleChapterTile"), QStringLiteral("3"))),
            kLoad);
        tap(third);
        BibleVerseScreen *verses = nullptr;
        QTRY_VERIFY((verses = topAs<BibleVerseScreen>()));
        auto *page = verses->findChild<BibleVersePage *>();
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), StateView::Face::Loaded, kLoad);
        auto *list = shown<BibleVerseList>(page, QStringLiteral("bibleVerseList"));
        QVERIFY(list);
        QString verse16;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QString text = list->model()->index(row, 0).data().toString();
            if (text.startsWith(QStringLiteral("16 ")))
                verse16 = text;
        }
        QVERIFY2(verse16.contains(QStringLiteral("神爱世人"))
                && verse16.contains(QStringLiteral("For God so loved the world")),
            qPrintable(verse16));

        QToolButton *editions = shown<QToolButton>(page, QStringLiteral("editionMenuButton"));
        QVERIFY(editions);
        tap(editions);
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = shownMenu(QStringLiteral("editionMenu"))));
        QAction *esv = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("ESV英文"))
                esv = action;
        }
        QVERIFY(esv);
        // Chosen as the menu itself does it: the pop-up closes, the entry fires.
        menu->hide();
        esv->trigger();

        PlayPage *player = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((player = topAs<PlayPage>()), kLoad);
        const auto model = queue();
        QCOMPARE(model->length(), qint64(21));
        QCOMPARE(model->currentIndex(), qint64(2));
        QCOMPARE(model->currentSong()->chapterId, std::optional<qint64>(3));
        QCOMPARE(model->currentSong()->bookId, std::optional<qint64>(43));
        QVERIFY(model->currentAlbumCategory());
        QCOMPARE(model->currentAlbumCategory()->id, qint64(506));

        QVERIFY(goBack());
        QVERIFY(top() == verses);
        QVERIFY(backToHome());
    }

    // Search from the home screen's bar: the host answers, a result opens
    // its album, and back on the search screen the results are still there.
    void searchFindsAndOpensAnAlbum()
    {
        BottomNavHomePage *homePage = home();
        QVERIFY(homePage && top() == homePage);
        QToolButton *searchButton = shown<QToolButton>(homePage, QStringLiteral("homeSearchButton"));
        QVERIFY(searchButton);
        tap(searchButton);
        SearchPage *search = nullptr;
        QTRY_VERIFY((search = topAs<SearchPage>()));
        auto *field = shown<QLineEdit>(search, QStringLiteral("searchField"));
        QVERIFY(field);
        // Chinese arrives through the input method, as one committed word.
        QInputMethodEvent typed;
        typed.setCommitString(QStringLiteral("约翰"));
        QApplication::sendEvent(field, &typed);
        QCOMPARE(field->text(), QStringLiteral("约翰"));

        SearchResultsListView *results = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (results = shown<SearchResultsListView>(search, QStringLiteral("searchResults"))), kLoad);
        QVERIFY(!results->albums().isEmpty());
        for (const Album &album : results->albums())
            QVERIFY2(album.name.contains(QStringLiteral("约翰")), qPrintable(album.name));
        SearchAlbumCard *card = nullptr;
        QTRY_VERIFY((card = shown<SearchAlbumCard>(results, QStringLiteral("searchAlbumCard"))));
        const Album album = card->album();
        tap(card);

        AlbumDetailScreen *albumScreen = nullptr;
        QTRY_VERIFY((albumScreen = topAs<AlbumDetailScreen>()));
        QCOMPARE(albumScreen->album().id, album.id);
        auto *detail = albumScreen->findChild<AlbumDetailPage *>();
        QVERIFY(detail);
        QTRY_COMPARE_WITH_TIMEOUT(detail->states()->face(), StateView::Face::Loaded, kLoad);
        QVERIFY(!detail->songList()->songs().isEmpty());
        for (const Song &song : detail->songList()->songs())
            QCOMPARE(song.albumId, std::optional<qint64>(album.id));

        QVERIFY(goBack());
        QVERIFY(top() == search);
        QVERIFY(results->isVisible());
        QCOMPARE(field->text(), QStringLiteral("约翰"));
        QVERIFY(goBack());
        QVERIFY(top() == homePage);
    }

    // Sharing the app hands the share sheet a short link the host made for
    // the app's share page, and the host counts the tap once.
    void sharingTheAppGivesAShortLink()
    {
        BottomNavHomePage *homePage = home();
        QVERIFY(homePage && top() == homePage);
        const int sharedBefore = markCount(QStringLiteral("app-shared"));
        m_share->calls.clear();
        QToolButton *shareButton = shown<QToolButton>(homePage, QStringLiteral("homeShareButton"));
        QVERIFY(shareButton);
        tap(shareButton);

        QTRY_COMPARE_WITH_TIMEOUT(int(m_share->calls.size()), 1, kLoad);
        const QString text = m_share->calls.first().text;
        const CdnSettings served = CatalogHost::servedSettings(m_port);
        const QRegularExpression link(
            QRegularExpression::escape(QStringLiteral("https://") + served.tinyUrl + QLatin1Char('/'))
            + QStringLiteral("([A-Za-z0-9]+)$"));
        const QRegularExpressionMatch found = link.match(text.trimmed());
        QVERIFY2(found.hasMatch(), qPrintable(text));
        QCOMPARE(m_marks->fullUrlFor(found.captured(1)),
            std::optional<QString>(
                QStringLiteral("https://") + served.shareAudioUrl + QStringLiteral("/share/share.html")));

        QTRY_COMPARE_WITH_TIMEOUT(markCount(QStringLiteral("app-shared")), sharedBefore + 1, kLoad);
        QTest::qWait(500);
        QCOMPARE(markCount(QStringLiteral("app-shared")), sharedBefore + 1);
        QCOMPARE(int(m_share->calls.size()), 1);
    }
};

int main(int argc, char *argv[])
{
    // The program keeps preferences, caches, data and downloads in the
    // user's folders: for this run, in folders of its own, set before
    // anything reads them.
    QTemporaryDir folders;
    if (!folders.isValid()) {
        std::fprintf(stderr, "no temporary folder: %s\n", qPrintable(folders.errorString()));
        return 1;
    }
    // GStreamer keeps its plug-in registry in the cache folder: keep using
    // the user's, or every run would scan every plug-in again.
    if (qEnvironmentVariableIsEmpty("GST_REGISTRY_1_0") && qEnvironmentVariableIsEmpty("GST_REGISTRY")) {
        const QString cache
            = qEnvironmentVariable("XDG_CACHE_HOME", QDir::homePath() + QStringLiteral("/.cache"));
        const QFileInfoList registries
            = QDir(cache + QStringLiteral("/gstreamer-1.0"))
                  .entryInfoList({ QStringLiteral("registry.*.bin") }, QDir::Files);
        if (!registries.isEmpty())
            qputenv("GST_REGISTRY_1_0", QFile::encodeName(registries.first().absoluteFilePath()));
    }
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" }) {
        const QString path = folders.filePath(QString::fromLatin1(name).toLower());
        QDir().mkpath(path);
        qputenv(name, QFile::encodeName(path));
    }
    QDir().mkpath(folders.filePath("downloads"));
    QFile userDirs(folders.filePath("xdg_config_home/user-dirs.dirs"));
    if (!userDirs.open(QIODevice::WriteOnly)
        || userDirs.write("XDG_DOWNLOAD_DIR=\"" + QFile::encodeName(folders.filePath("downloads")) + "\"\n")
            < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(userDirs.fileName()));
        return 1;
    }
    userDirs.close();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestWalk walk;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&walk, argc, argv);
}

#include "tst_walk.moc"
