// The real program walked as a user walks it: the host's window with the
// real plug-ins and libApp, against the local catalogue host started here.
// Only the share sheet and the URL launcher are fakes, so nothing leaves the
// machine. The catalogue host hands the program its settings through the
// start-up configuration refresh, serves every list, page, image and
// synthesised episode, and keeps the usage marks and short links it receives
// in its own store, which the walks read.
//
// LUMORA_E2E_CHAOS=<share> (e.g. 0.15) runs the walks over a bad network:
// the chaos proxy (tools/chaos-proxy) stands on the port the program is
// given and drops, cuts or delays that share of its connections to the host
// behind it. A screen whose list does not come must then show its error
// face, and the walk ends there; nothing may crash, and no usage mark may
// reach the host twice. LUMORA_E2E_CHAOS_SEED fixes the proxy's seed.
#include <QAction>
#include <QApplication>
#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMenu>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QProcess>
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
#include <functional>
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
#include "widgets/error_label.h"
#include "widgets/state_view.h"

namespace {

// The first requests make the host's certificates and read its catalogue.
constexpr int kLoad = 30000;
// The start screen gives way after two seconds.
constexpr int kStartToHome = 20000;
// The first episode is synthesised when it is first asked for, then played.
constexpr int kFirstAudio = 90000;
constexpr int kSettle = 5000;
// Under chaos a request may wait 6 s at the proxy before it goes on, and a
// failed one may be the second try of its list.
constexpr int kChaosLoad = 60000;
// The longest delay at the proxy and a little: marks sent before it have arrived.
constexpr int kChaosQuiet = 8000;

// The share of connections the chaos proxy spoils; 0 without it.
double chaosRate()
{
    bool ok = false;
    const double rate = qEnvironmentVariable("LUMORA_E2E_CHAOS").toDouble(&ok);
    return ok && rate > 0 ? qMin(rate, 1.0) : 0.0;
}

// A port free on both loopback addresses, for the proxy to take.
quint16 freeLoopbackPort()
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer v4;
        if (!v4.listen(QHostAddress::LocalHost, 0))
            return 0;
        QTcpServer v6;
        if (v6.listen(QHostAddress::LocalHostIPv6, v4.serverPort()))
            return v4.serverPort();
    }
    return 0;
}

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

// The chaos proxy in a process of its own, listening on listenPort and
// forwarding to the host. Its lines are kept for a failed walk's report.
class ChaosProxy
{
public:
    ~ChaosProxy() { stop(); }

    bool start(quint16 listenPort, quint16 hostPort, double rate, QString *error)
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *error = QStringLiteral("python3 not found");
            return false;
        }
        QStringList arguments { QStringLiteral(
                                    LUMORA_TEST_SUPPORT_DIR "/../../tools/chaos-proxy/chaos_proxy.py"),
            QStringLiteral("--listen-port"), QString::number(listenPort), QStringLiteral("--target-port"),
            QString::number(hostPort), QStringLiteral("--fault-rate"), QString::number(rate) };
        const QString seed = qEnvironmentVariable("LUMORA_E2E_CHAOS_SEED");
        if (!seed.isEmpty())
            arguments << QStringLiteral("--seed") << seed;
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { readLines(); });
        m_process.start(python, arguments);
        const bool listening = QTest::qWaitFor(
            [this] { return m_listening || m_process.state() == QProcess::NotRunning; }, 10000);
        if (!listening || !m_listening) {
            readLines();
            *error = QStringLiteral("the chaos proxy did not start: ") + m_lines.join(QLatin1Char('\n'))
                + m_process.errorString();
            return false;
        }
        return true;
    }

    // Stops it; its summary is the last line.
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
        readLines();
    }

    const QStringList &lines() const { return m_lines; }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    void readLines()
    {
        m_pending += m_process.readAllStandardError();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
            if (line.contains(QLatin1String(": listening on "))) {
                m_listening = true;
                qInfo().noquote() << line; // with the seed, to run the same faults again
            }
            m_lines << line;
            if (m_lines.size() > 2000)
                m_lines.removeFirst();
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    bool m_listening = false;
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
    // The port the program is given: the host's, or under chaos the proxy's.
    quint16 m_port = 0;
    const double m_chaos = chaosRate();
    std::unique_ptr<ChaosProxy> m_proxy;
    // Under chaos: how often each episode started (a new address taken by
    // the player, which is when its played mark goes out).
    QHash<qint64, int> m_starts;
    std::optional<QString> m_startedUrl;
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

    // A state view under root (or root itself) showing its error face.
    static StateView *shownError(QWidget *root)
    {
        QList<StateView *> views = root->findChildren<StateView *>();
        if (auto *self = qobject_cast<StateView *>(root))
            views.prepend(self);
        for (StateView *view : views) {
            if (view->isVisible() && view->face() == StateView::Face::Error)
                return view;
        }
        return nullptr;
    }

    // Under chaos a list that does not come leaves its page on the error
    // face, and what the walk does next needs that list. Waits for done()
    // or an error face under root; true when the error face came, showing
    // its error view: the walk ends there. False when done() came, or
    // neither did (the caller's own wait then fails as without chaos).
    bool endedInError(QWidget *root, const std::function<bool()> &done)
    {
        QPointer<QWidget> guard(root);
        (void)QTest::qWaitFor([&] { return !guard || done() || shownError(guard); }, kChaosLoad);
        if (!guard || done())
            return false;
        StateView *view = shownError(guard);
        if (!view)
            return false;
        if (view->currentWidget() != view->errorFace()) {
            qWarning("error face without its error view");
            return false;
        }
        qInfo().noquote() << "chaos: a list did not come; the walk ends on the error face of"
                          << view->parentWidget()->metaObject()->className();
        return true;
    }
    bool endedInError(StateView *view)
    {
        return endedInError(view, [view] { return view->face() == StateView::Face::Loaded; });
    }

    void countStarts()
    {
        const auto model = queue();
        QObject::connect(
            model.get(), &SongModel::changed, this, [this, weak = std::weak_ptr<SongModel>(model)] {
                const auto live = weak.lock();
                if (!live || !live->url() || live->url() == m_startedUrl)
                    return;
                m_startedUrl = live->url();
                for (const Song &song : live->songs().value_or(QList<Song>())) {
                    if (song.path == *m_startedUrl) {
                        ++m_starts[song.id];
                        break;
                    }
                }
            });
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
        if (m_chaos > 0) {
            // The host names the proxy's port in everything it hands out,
            // so every later request goes through the proxy too.
            options.publicPort = freeLoopbackPort();
            QVERIFY(options.publicPort != 0);
        }
        m_host = std::make_unique<CatalogHost>(options);
        m_host->setLogger([this](const QString &line) {
            m_hostLog << line;
            if (m_hostLog.size() > 400)
                m_hostLog.removeFirst();
        });
        QVERIFY2(m_host->start(), qPrintable(m_host->error()));
        QVERIFY2(m_host->problems().isEmpty(), qPrintable(m_host->problems().join('\n')));
        m_port = m_host->publicPort();
        if (m_chaos > 0) {
            m_proxy = std::make_unique<ChaosProxy>();
            QString error;
            QVERIFY2(m_proxy->start(m_port, m_host->port(), m_chaos, &error), qPrintable(error));
        }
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
            if (m_chaos > 0) {
                // A first start whose configuration refresh fails stays on
                // the built-in hosts, which are not this host (port 8443).
                // Under chaos the program starts as a returning user's does,
                // with the hosts of an earlier refresh stored: the refresh
                // still runs (no version is stored), and a failed one leaves
                // it on this host.
                const CdnSettings served = CatalogHost::servedSettings(m_port);
                for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table())
                    preferences.setString(QLatin1String(setting.prefKey), served.*(setting.member));
            }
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
        if (m_chaos > 0)
            countStarts();
    }

    void cleanup()
    {
        if (!QTest::currentTestFailed())
            return;
        for (const QString &line : m_hostLog.mid(qMax(0, int(m_hostLog.size()) - 40)))
            qInfo().noquote() << "host:" << line;
        if (m_proxy) {
            for (const QString &line : m_proxy->lines().mid(qMax(0, int(m_proxy->lines().size()) - 20)))
                qInfo().noquote() << line;
        }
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
        bool proxyCrashed = false;
        if (m_proxy) {
            m_proxy->stop();
            if (!m_proxy->lines().isEmpty())
                qInfo().noquote() << m_proxy->lines().last(); // its summary
            proxyCrashed = m_proxy->crashed();
            m_proxy.reset();
        }
        m_tunnel.reset();
        m_marks.reset();
        m_host.reset();
        QVERIFY2(!proxyCrashed, "the chaos proxy crashed");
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
        if (m_chaos > 0) {
            // The start's refresh or its count may have failed; then no mark.
            (void)QTest::qWaitFor([this] { return markCount(QStringLiteral("app-opened")) >= 1; }, kLoad);
            QVERIFY(markCount(QStringLiteral("app-opened")) <= 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(markCount(QStringLiteral("app-opened")), 1, kLoad);
        }
        const CdnSettings served = CatalogHost::servedSettings(m_port);
        QCOMPARE(GlobalCdnConfig::settings().albumJson, served.albumJson);
        QCOMPARE(GlobalCdnConfig::settings().vdlAudio, served.vdlAudio);

        tap(homePage->navItem(0));
        QTabBar *categories = nullptr;
        if (m_chaos > 0 && endedInError(homePage, [&] {
                return (categories = shown<QTabBar>(homePage, QStringLiteral("categoryTabBar"))) != nullptr;
            }))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            (categories = shown<QTabBar>(homePage, QStringLiteral("categoryTabBar"))), kLoad);
        QVERIFY(chooseTab(categories, QStringLiteral("讲道信息")));
        ArtistItem *tile = nullptr;
        if (m_chaos > 0 && endedInError(homePage, [&] {
                return (tile = shown<ArtistItem>(
                            homePage, QStringLiteral("artistItem"), QStringLiteral("Verdell")))
                    != nullptr;
            }))
            return;
        QTRY_VERIFY_WITH_TIMEOUT(
            (tile = shown<ArtistItem>(homePage, QStringLiteral("artistItem"), QStringLiteral("Verdell"))),
            kLoad);
        tap(tile);
        ArtistDetailScreen *programme = nullptr;
        QTRY_VERIFY((programme = topAs<ArtistDetailScreen>()));
        ArtistDetailPage *detail = programme->detailPage();
        if (m_chaos > 0 && endedInError(detail->states())) {
            QVERIFY(backToHome());
            return;
        }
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
        if (m_realPlayback && m_chaos > 0) {
            // The audio or its mark may not come through; what does arrive
            // is checked, and the queue plays on for the duplicate check.
            (void)QTest::qWaitFor([&] { return model->currentIndex() >= 1; }, kFirstAudio);
            for (const MarkStore::Mark &mark : marks(QStringLiteral("song-played"))) {
                if (mark.songId == episodes[0].id)
                    QCOMPARE(mark.albumId, episodes[0].albumId);
            }
        } else if (m_realPlayback) {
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
        if (m_chaos > 0 && endedInError(homePage, [&] {
                return (category = shown<AlbumCategoryItem>(
                            homePage, QStringLiteral("albumCategoryItem"), QStringLiteral("讲道信息")))
                    != nullptr;
            }))
            return;
        QTRY_VERIFY_WITH_TIMEOUT((category = shown<AlbumCategoryItem>(homePage,
                                      QStringLiteral("albumCategoryItem"), QStringLiteral("讲道信息"))),
            kLoad);
        tap(category);
        AlbumCategoryDetailSliverScreen *categoryScreen = nullptr;
        QTRY_VERIFY((categoryScreen = topAs<AlbumCategoryDetailSliverScreen>()));
        QCOMPARE(categoryScreen->albumCategory().id, qint64(4000));
        auto *albums = categoryScreen->findChild<AlbumCategoryDetailSliverPage *>();
        QVERIFY(albums);
        if (m_chaos > 0 && endedInError(albums->states())) {
            QVERIFY(backToHome());
            return;
        }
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
        if (m_chaos > 0 && endedInError(detail->states())) {
            QVERIFY(backToHome());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(detail->states()->face(), StateView::Face::Loaded, kLoad);
        const QList<Song> episodes = detail->songList()->songs();
        QCOMPARE(qint64(episodes.size()), album.songCount);
        for (const Song &song : episodes)
            QCOMPARE(song.albumId, std::optional<qint64>(album.id));
        SongItem *row = nullptr;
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
        if (m_chaos > 0) {
            // A failed search shows its message over the first face again.
            auto *failure = search->findChild<QWidget *>(QStringLiteral("searchMessageBar"));
            QVERIFY(failure);
            (void)QTest::qWaitFor(
                [&] {
                    results = shown<SearchResultsListView>(search, QStringLiteral("searchResults"));
                    return results || failure->isVisible();
                },
                kChaosLoad);
            if (!results && failure->isVisible()) {
                QVERIFY(shown<QLabel>(search, QStringLiteral("searchInitial")));
                qInfo("chaos: the search did not come; the walk ends on its failure message");
                QVERIFY(goBack());
                QVERIFY(top() == homePage);
                return;
            }
        }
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
        if (m_chaos > 0 && endedInError(detail->states())) {
            QVERIFY(backToHome());
            return;
        }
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
        const QString page
            = QStringLiteral("https://") + served.shareAudioUrl + QStringLiteral("/share/share.html");
        if (m_chaos > 0 && !found.hasMatch()) {
            // No short link came: the page's own address is shared instead.
            QVERIFY2(text.trimmed().endsWith(page), qPrintable(text));
        } else {
            QVERIFY2(found.hasMatch(), qPrintable(text));
            QCOMPARE(m_marks->fullUrlFor(found.captured(1)), std::optional<QString>(page));
        }

        if (m_chaos > 0) {
            (void)QTest::qWaitFor(
                [&] { return markCount(QStringLiteral("app-shared")) > sharedBefore; }, kLoad);
            QTest::qWait(kChaosQuiet);
            QVERIFY(markCount(QStringLiteral("app-shared")) <= sharedBefore + 1);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(markCount(QStringLiteral("app-shared")), sharedBefore + 1, kLoad);
            QTest::qWait(500);
            QCOMPARE(markCount(QStringLiteral("app-shared")), sharedBefore + 1);
        }
        QCOMPARE(int(m_share->calls.size()), 1);
    }

    // Under chaos a request can fail after the host has taken it, and be
    // sent again: the host must still have at most one played mark per
    // start of an episode.
    void noPlayedMarkStoredTwice()
    {
        if (m_chaos <= 0)
            QSKIP("without LUMORA_E2E_CHAOS the walks compare every mark themselves");
        // Marks on their way (a proxy delay, a slow answer) arrive first.
        QTest::qWait(kChaosQuiet);
        QHash<qint64, int> stored;
        for (const MarkStore::Mark &mark : marks(QStringLiteral("song-played")))
            ++stored[mark.songId.value_or(-1)];
        QStringList twice;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value() > m_starts.value(it.key()))
                twice << QStringLiteral("episode %1: %2 marks, %3 starts")
                             .arg(it.key())
                             .arg(it.value())
                             .arg(m_starts.value(it.key()));
        }
        qInfo("chaos: %d episodes started, %d played marks stored", int(m_starts.size()),
            markCount(QStringLiteral("song-played")));
        QVERIFY2(twice.isEmpty(), qPrintable(twice.join(QStringLiteral("; "))));
        QVERIFY(markCount(QStringLiteral("app-opened")) <= 1);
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
