/*
 * Starts the built Lumora executable as a child process and checks how it ends, depending on the
 * App library named in LUMORA_APP_LIBRARY. environment() builds each run's environment. It selects
 * the offscreen platform, points the config, cache and data folders into one temporary directory
 * kept for the whole test object, and sets the library variable only when a path is given. The
 * data-driven case expects exit code 1 and a message on standard error. The last case runs without
 * the variable and expects Lumora to still be running after four seconds.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program Lumora as a user starts it: with libApp it runs; with a
// missing or broken libApp it says why and ends with a non-zero status
// instead of crashing.
class TestHost : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Removing the inherited variable before inserting stops a value from the shell that runs the
    // tests from reaching Lumora, so an empty argument really means no override.
    QProcessEnvironment environment(const QString &library) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", m_dir.filePath("config"));
        env.insert("XDG_CACHE_HOME", m_dir.filePath("cache"));
        env.insert("XDG_DATA_HOME", m_dir.filePath("data"));
        env.remove("LUMORA_APP_LIBRARY");
        if (!library.isEmpty())
            env.insert("LUMORA_APP_LIBRARY", library);
        return env;
    }

    // The path is fixed at compile time by joining the LUMORA_BUILD_BIN_DIR string with "/Lumora".
    static QString program() { return QStringLiteral(LUMORA_BUILD_BIN_DIR "/Lumora"); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Failing here stops every test early with a clear reason instead of a start failure in
        // each one.
        QVERIFY2(QFile::exists(program()), "build the Lumora target first");
    }

    void brokenAppEndsWithAMessage_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QString>("message");

        // A shell script under the library's file name is written before the rows are added, so
        // the "text file" row points at a file that exists but cannot be loaded.
        QFile text(m_dir.filePath("libApp.so"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("#!/bin/sh\necho not a library\n");
        text.close();

        // The "gone" subdirectory is never created, so this path names a file that does not exist.
        QTest::newRow("missing file") << m_dir.filePath("gone/libApp.so") << "App library not found at";
        QTest::newRow("text file") << text.fileName() << "is not a loadable library";
        QTest::newRow("library without the entry")
            << QDir::cleanPath(LUMORA_BUILD_BIN_DIR "/../lib/libLumoraPlatformCore.so")
            << "has no entry point lumora_app_entry";
    }
    void brokenAppEndsWithAMessage()
    {
        QFETCH(QString, library);
        QFETCH(QString, message);

        QProcess lumora;
        lumora.setProcessEnvironment(environment(library));
        lumora.start(program(), {});
        QVERIFY(lumora.waitForStarted());
        // The 60-second bound turns a hang into a test failure rather than a stuck run.
        QVERIFY2(lumora.waitForFinished(60000), "Lumora did not end");
        const QString err = QString::fromLocal8Bit(lumora.readAllStandardError());
        // A normal exit rules out a crash signal; the exit code is checked next.
        QCOMPARE(lumora.exitStatus(), QProcess::NormalExit); // no crash
        QCOMPARE(lumora.exitCode(), 1);
        QVERIFY2(err.contains("Lumora cannot start App: "), qPrintable(err));
        QVERIFY2(err.contains(message), qPrintable(err));
        // The message must also name the path it was given, whichever of the three failures
        // occurred.
        QVERIFY2(err.contains(library), qPrintable(err));
    }

    void startsAndKeepsRunningWithTheRealApp()
    {
        QProcess lumora;
        lumora.setProcessEnvironment(environment({}));
        lumora.start(program(), {});
        QVERIFY(lumora.waitForStarted());
        // Past the start screen's two seconds and into the home screen.
        const bool ended = lumora.waitForFinished(4000);
        const QString err = QString::fromLocal8Bit(lumora.readAllStandardError());
        // If Lumora ended early, the failure message shows its exit code and standard error.
        QVERIFY2(!ended, qPrintable(QStringLiteral("exit %1: %2").arg(lumora.exitCode()).arg(err)));
        QVERIFY2(!err.contains("cannot start"), qPrintable(err));
        // Waiting after the kill reaps the process before the QProcess object is destroyed.
        lumora.kill();
        lumora.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
