#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "../providers/fake_audio_player.h"
#include "blocs/abp_mark_bloc.h"
#include "config/application.h"
#include "config/global_cdn_config.h"
#include "navigation/navigator.h"
#include "navigation/router.h"
#include "plugin_registry.h"
#include "qt/qsettings_preferences_store.h"
#include "scope/scope.h"
#include "providers/song_model.h"
#include "screens/my_app.h"
#include "screens/splash_page.h"
#include "support/test_host.h"
#include "widgets/toast_layer.h"

namespace {
const QString kAppOpened = QStringLiteral("/api/app/app/mark-app-opened");
const QString kVersionFile = QStringLiteral("/qvsn-cdn-r2-version.json");
} // namespace

// The application shell as the engine builds it: one root per run, the
// start screen first, the home screen two seconds later. The app-opened
// sequence talks to a real HTTPS host on loopback.
class TestShell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    TestHost m_host;
    std::unique_ptr<MyApp> m_app;

    std::shared_ptr<AbpMarkBloc> marks() const { return m_app->scope()->lookup<AbpMarkBloc>(); }

    Navigator *navigator() const { return m_app->navigator(); }
    QString topName() const
    {
        QWidget *page = navigator()->currentPage();
        return page ? page->objectName() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_host.start());
        m_host.serve(kVersionFile, TestHost::Answer::json(R"({"cdnVersion":5})"));
        m_host.serve("/qvsn-cdn-r2.json", TestHost::Answer::json("{}"));
        m_host.serve(kAppOpened, TestHost::Answer::json("{}"));

        // Real preferences in a file of the test's own, as the host registers
        // them, pointing the configuration and count hosts at the test host.
        auto store = std::make_unique<QSettingsPreferencesStore>(m_dir.filePath("preferences.ini"));
        store->setString(PREF_KEY_CDN_VERSION_URL, m_host.hostPort("conf.localhost"));
        store->setString("PREF_KEY_CDN_DT_URL", m_host.hostPort("cdn.localhost"));
        // The home screen's first section asks for the programme list: keep it on loopback.
        store->setString("PREF_KEY_CDN_ALBUM_JSON", m_host.hostPort("catalog.localhost"));
        PluginRegistry::instance().registerPlugin("PreferencesPlugin", std::move(store));
        // The home screen brings the play queue, and with it the audio player, into being.
        FakeAudioPlayerPlugin::install();

        m_app = std::make_unique<MyApp>(nullptr);
        m_app->resize(900, 640);
        m_app->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    }
    void cleanupTestCase()
    {
        m_app.reset();
        PluginRegistry::instance().clear();
    }

    void firstRouteIsTheStartScreen()
    {
        QCOMPARE(navigator()->depth(), 1);
        QCOMPARE(navigator()->currentRouteName(), QStringLiteral("/"));
        QCOMPARE(topName(), QStringLiteral("splashPage"));
        QCOMPARE(m_app->windowTitle(), QStringLiteral("Lumora"));
        QVERIFY(ToastLayer::of(navigator()->currentPage()));

        auto *splash = qobject_cast<SplashPage *>(navigator()->currentPage());
        QTRY_VERIFY(splash->startTimer());
        QVERIFY(splash->startTimer()->isSingleShot());
        QCOMPARE(splash->startTimer()->interval(), 2000);
    }

    void startScreenGivesWayToHomeForGood()
    {
        QPointer<QWidget> splash = navigator()->currentPage();
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("bottomNavHomePage"), 10000);
        QCOMPARE(navigator()->depth(), 1); // replaced, not covered
        QTRY_VERIFY(splash.isNull());
        auto *title = navigator()->currentPage()->findChild<QLabel *>("appBarTitle");
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("Lumora"));

        // Back on the first home screen never brings the start screen back.
        QSignalSpy leave(navigator(), &Navigator::leaveRequested);
        navigator()->maybePop();
        QCOMPARE(leave.count(), 1);
        QCOMPARE(topName(), QStringLiteral("bottomNavHomePage"));
    }

    void startScreenSendsAppOpenedOnce()
    {
        // Sent by the first start screen, which is gone by now.
        QTRY_VERIFY(std::holds_alternative<AbpMarkLoaded>(marks()->state()));
        QCOMPARE(m_host.requestsTo(kVersionFile).size(), 1);
        const auto opened = m_host.requestsTo(kAppOpened);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().host, QStringLiteral("count.cdn.localhost"));
        QCOMPARE(opened.first().method, QByteArray("POST"));
    }

    void usageMarksAreOneProcessorForTheRun()
    {
        Scope *scope = Scope::of(navigator()->currentPage());
        QCOMPARE(scope, m_app->scope());
        QVERIFY(scope->isCreated<AbpMarkBloc>()); // the start screen looked it up
        const auto first = scope->lookup<AbpMarkBloc>();
        QVERIFY(first);
        QCOMPARE(scope->lookup<AbpMarkBloc>(), first);
        QCOMPARE(Scope::of(nullptr)->lookup<AbpMarkBloc>(), first); // root scope, from outside any page
    }

    void failedPlaybackIsToldOverAnyScreen()
    {
        // However the queue reached a failing entry, the window says so once.
        const auto model = m_app->scope()->lookup<SongModel>();
        QVERIFY(model);
        auto *fake = dynamic_cast<FakeAudioPlayer *>(model->audioPlayer());
        QVERIFY(fake);
        Song song;
        song.id = 1;
        song.path = QStringLiteral("https://media.localhost/audio/1.mp3");
        model->setSongs({ song });
        model->setCurrentIndex(0);
        fake->failNext = true;
        model->play(song);
        ToastLayer *layer = ToastLayer::of(m_app.get());
        QVERIFY(layer);
        QTRY_COMPARE(layer->currentText(), SongModel::failedText);
        QVERIFY(!model->isPlaying());
        layer->dismiss();
    }

    void routerIsWrittenOnce()
    {
        try {
            Application::setRouter(std::make_unique<Router>());
            QFAIL("a second write was accepted");
        } catch (const std::logic_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains("'router'"), e.what());
        }
        // The first router still answers.
        PageRoute route = Application::router().generate(nullptr, "/");
        std::unique_ptr<QWidget> page(route.page);
        QCOMPARE(page->objectName(), QStringLiteral("splashPage"));
    }

    void routeRootShowsTheStartScreenAgain()
    {
        QWidget *firstHome = navigator()->currentPage();
        const auto processor = marks();
        QVERIFY(navigator()->pushNamed("/"));
        QCOMPARE(topName(), QStringLiteral("splashPage"));
        QCOMPARE(navigator()->depth(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(topName(), QStringLiteral("bottomNavHomePage"), 10000);
        QVERIFY(navigator()->currentPage() != firstHome);
        QCOMPARE(navigator()->depth(), 2);
        // Its own app-opened mark, through the same processor.
        QTRY_COMPARE(m_host.requestsTo(kAppOpened).size(), 2);
        QCOMPARE(marks(), processor);
        QVERIFY(navigator()->pop());
        QCOMPARE(navigator()->currentPage(), firstHome);
    }

    void unknownRouteShowsAnEmptyPage()
    {
        QTest::ignoreMessage(QtDebugMsg, "ROUTE WAS NOT FOUND !!!");
        QVERIFY(navigator()->pushNamed("/no/such/route?x=1"));
        QCOMPARE(topName(), QStringLiteral("emptyRoutePage"));
        QVERIFY(navigator()->pop());
    }

    // The motto sits in two lines around the middle, over the darkened banner.
    void startScreenDrawsItsMotto()
    {
        SplashPage page;
        page.resize(800, 600);
        const QImage shot = page.grab().toImage();
        const QPoint c(400, 300);
        auto brightIn = [&](int top, int bottom, int left, int right) {
            int bright = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = left; x < right; ++x)
                    bright += qGray(shot.pixel(x, y)) > 170;
            return bright;
        };
        QVERIFY(brightIn(c.y() - 22, c.y() - 2, c.x() - 120, c.x() + 120) > 30); // 喜乐的心，乃是良药
        QVERIFY(brightIn(c.y() + 2, c.y() + 22, c.x() - 200, c.x() + 200) > 30); // the English line
        QCOMPARE(brightIn(0, 200, 0, 800), 0); // banner under black at 50 %
        QVERIFY(qGray(shot.pixel(400, 450)) > 10); // ... but the banner is there
        QCOMPARE(SplashPage::motto, QStringLiteral("喜乐的心，乃是良药\nA cheerful heart is good medicine"));
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
