/*
 * Checks how the path of libApp is resolved and what loading it reports, then drives
 * EngineViewController with entries that are either loaded from a path or passed in directly. Each
 * failing case must leave a view that is not running, with exit code 1 and a message holding the
 * reason, shown in the "engineError" label. The one passing entry is checked for the host, route
 * and root it receives, and the last test loads the real App from the build tree.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include "engine/app_library.h"
#include "engine/engine_view_controller.h"
#include "navigation/navigator.h"

// The engine finds libApp next to the program, runs its entry, and turns
// every way of failing into a message and a non-zero exit status.
class TestEngine : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Derives the library path from the compile-time bin directory; cleanPath folds
    // ".../bin/../lib/libApp.so" into ".../lib/libApp.so".
    static QString buildLib(const QString &name)
    {
        return QDir::cleanPath(QStringLiteral(LUMORA_BUILD_BIN_DIR "/../lib/") + name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Cleared so the default path is used unless a test sets the variable.
        qunsetenv(kAppLibraryOverrideVariable);
        QVERIFY(m_dir.isValid());
    }

    void defaultPathIsLibNextToBin()
    {
        // Test programs sit in build/bin like the host does.
        QCOMPARE(AppLibrary::defaultPath(), buildLib("libApp.so"));
        QCOMPARE(AppLibrary::resolvePath(), AppLibrary::defaultPath());
        // The variable wins over the default; it is unset again so later tests load the default.
        qputenv(kAppLibraryOverrideVariable, "/elsewhere/libApp.so");
        QCOMPARE(AppLibrary::resolvePath(), QStringLiteral("/elsewhere/libApp.so"));
        qunsetenv(kAppLibraryOverrideVariable);
    }

    void brokenLibrariesGiveMessages_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        // A text file under the library's name: it is found, but cannot be loaded.
        QFile text(m_dir.filePath("libApp.so"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is not a shared library\n");
        text.close();

        QTest::newRow("missing") << m_dir.filePath("nothing/libApp.so") << "not found";
        QTest::newRow("directory") << m_dir.path() << "is not a file";
        QTest::newRow("text file") << text.fileName() << "is not a loadable library";
        // A real shared library that lacks the entry symbol.
        QTest::newRow("library without the entry")
            << buildLib("libLumoraPlatformCore.so") << "has no entry point lumora_app_entry";
    }
    void brokenLibrariesGiveMessages()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);

        const AppLibrary::LoadResult result = AppLibrary::load(path);
        QVERIFY(!result.entry);
        QVERIFY2(result.error.contains(expected), qPrintable(result.error));
        // Every message also names the path that failed.
        QVERIFY2(result.error.contains(path), qPrintable(result.error));

        // Library path and initial route; the same message must reach the view and its error
        // label.
        EngineViewController view(EngineSettings { path, "/" });
        QVERIFY(!view.isRunning());
        QCOMPARE(view.exitCode(), 1);
        QVERIFY(view.errorMessage().contains(expected));
        auto *label = view.findChild<QLabel *>("engineError");
        QVERIFY(label);
        QCOMPARE(label->text(), view.errorMessage());
    }

    void failingEntriesAreContained_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("throws std::exception") << 0 << "App's entry failed: no router";
        QTest::newRow("throws something else") << 1 << "unknown error";
        QTest::newRow("returns non-zero with a reason") << 2 << "App's entry returned 3: out of paint";
        QTest::newRow("returns 0 without a root") << 3 << "without a root widget";
        QTest::newRow("builds a root, then throws") << 4 << "App's entry failed: late";
    }
    void failingEntriesAreContained()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // The entry lambda captures nothing, so it reads the row through statics.
        static int s_kind;
        // QPointer turns null once the widget is deleted, which is how kind 4 checks the
        // half-built root was dropped.
        static QPointer<QWidget> s_root;
        s_kind = kind;
        AppEntryFunction entry = [](EngineHost *host) -> int {
            switch (s_kind) {
            case 0:
                throw std::runtime_error("no router");
            case 1:
                throw 42;
            case 2:
                host->reportError("out of paint");
                return 3;
            case 3:
                return 0;
            default:
                s_root = new QLabel("half built");
                host->setRootWidget(s_root);
                throw std::runtime_error("late");
            }
        };
        // The entry is passed in directly with empty settings, so no library is loaded.
        EngineViewController view(entry, EngineSettings {});
        QVERIFY(!view.isRunning());
        QCOMPARE(view.exitCode(), 1);
        QVERIFY2(view.errorMessage().contains(expected), qPrintable(view.errorMessage()));
        QVERIFY(view.findChild<QLabel *>("engineError"));
        if (kind == 4)
            QVERIFY(s_root.isNull()); // the half-built root is not kept
    }

    void entryGetsTheHostAndItsRoute()
    {
        static QString s_route;
        static QWidget *s_view;
        AppEntryFunction entry = [](EngineHost *host) -> int {
            s_route = host->initialRoute();
            s_view = host->view();
            host->setRootWidget(new QLabel("root"));
            return 0;
        };
        // Empty library path and route "/album", read back through the host.
        EngineViewController view(entry, EngineSettings { {}, "/album" });
        QVERIFY(view.isRunning());
        QCOMPARE(view.exitCode(), 0);
        QCOMPARE(s_route, QStringLiteral("/album"));
        QCOMPARE(s_view, &view);
        // The root the entry set ends up as a child of the view.
        QCOMPARE(view.rootWidget()->parentWidget(), &view);
        QVERIFY(!view.findChild<QLabel *>("engineError"));
    }

    // The real App, loaded from the build tree the way the host loads it.
    void runsTheRealApp()
    {
        // Default settings, so the real libApp is loaded from the default path.
        EngineViewController view;
        QVERIFY2(view.isRunning(), qPrintable(view.errorMessage()));
        QWidget *root = view.rootWidget();
        QVERIFY(root);
        QCOMPARE(root->objectName(), QStringLiteral("myApp"));
        auto *navigator = root->findChild<Navigator *>();
        QVERIFY(navigator);
        QCOMPARE(navigator->currentRouteName(), QStringLiteral("/"));
        QCOMPARE(navigator->currentPage()->objectName(), QStringLiteral("splashPage"));
    }
};

QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
