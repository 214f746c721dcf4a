/*
 * Drives the built lumora-catalog executable as a child process and compares its exit code,
 * standard output and standard error with table-driven expectations for the check, resolve and
 * hosts commands and for malformed command lines. Every case goes through runTool, which returns a
 * Run holding the captured streams. check first writes each row's JSON into the shared temporary
 * directory. initTestCase must pass first, because every later slot assumes the executable exists
 * and the directory is usable. Expected resolve and hosts output is built from PathRoles and
 * Deployment values, so the cases follow whatever deployment the build uses.
 */
#include <QtTest>

#include "config/deployment.h"
#include "utils/path_resolution.h"

// Runs the built lumora-catalog program and checks its answers and exit
// codes: 0 fine, 1 the input breaks the rules, 2 usage or unreadable input.

namespace {

// Result of one program run. exitCode stays -1 when the process did not start, ran past the time
// limit or crashed, so a comparison against 0, 1 or 2 then fails.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

QString programPath()
{
    // LUMORA_BUILD_BIN_DIR is joined to the name by string literal concatenation, so it must
    // expand to a string literal and the path is fixed at compile time.
    return QStringLiteral(LUMORA_BUILD_BIN_DIR "/lumora-catalog");
}

Run runTool(const QStringList &args)
{
    QProcess p;
    p.start(programPath(), args);
    Run r;
    // Any of the three failures returns the default Run with empty streams and exitCode -1. The
    // 60-second wait keeps a hung program from stalling the suite.
    if (!p.waitForStarted() || !p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    // Both streams are read only after the process has finished, and both are decoded as UTF-8.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Host of the daily audio bucket from the deployment roles; addresses on it are the ones the
// program treats as daily audio.
QString D()
{
    return PathRoles::instance().dailyAudioBucketHost;
}

// Sets every CDN host that the resolve cases use to a .test name and pins --now. Expected
// addresses then depend neither on the deployment file nor on the wall clock. For example, a file
// dated 240301 lies 14 days before the pinned time, which makes it recent.
const QStringList kFakeHosts
    = { "--set", "audio=au.test", "--set", "recentAudio=re.test", "--set", "albumAudio=al.test", "--set",
          "bibleAudio=bi.test", "--set", "wlmAudio=wl.test", "--now", "2024-03-15T10:00" };

} // namespace

class TestLumoraCatalog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void checkUnreadableFile();
    void resolve_data();
    void resolve();
    void hostsListsTheDeployment();
    void usageErrors_data();
    void usageErrors();

private:
    // A single directory shared by all slots. check names each file after its data tag, so rows do
    // not overwrite each other's input.
    QTemporaryDir m_dir;
};

void TestLumoraCatalog::initTestCase()
{
    // Checked once before any case; without the executable every run would only return exitCode
    // -1.
    QVERIFY2(QFileInfo(programPath()).isExecutable(), "build the lumora-catalog target first");
    QVERIFY(m_dir.isValid());
}

void TestLumoraCatalog::check_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // start of the error output

    // One valid album record. It is used twice for the two-record list, and on its own (an object,
    // not an array) for the usage-failure row.
    const QByteArray album = R"({"id": 1, "name": "A", "songCount": 3})";
    QTest::newRow("albums") << "album" << QByteArray("[" + album + "," + album + "]") << 0 << "2 records OK\n"
                            << "";
    QTest::newRow("empty list") << "bible-verse" << QByteArray("[]") << 0 << "0 records OK\n"
                                << "";
    QTest::newRow("songs") << "song" << QByteArray(R"([{"path": "https://h.test/a b.mp3", "id": 1}])") << 0
                           << "1 records OK\n"
                           << "";
    // Element 0 is valid and element 1 has a string id. Element 2's missing id is not part of the
    // expected prefix, so only the first failing element is pinned.
    QTest::newRow("bad song") << "song"
                              << QByteArray(
                                     R"([{"path": "p", "id": 1}, {"path": "p", "id": "2"}, {"path": "p"}])")
                              << 1 << ""
                              << "lumora-catalog: element 1: key \"id\": expected integer, got string\n";
    // A daily bucket path whose file name, a.mp3, has fewer than ten characters breaks the rules
    // (exit 1); it is not a usage error.
    QTest::newRow("short daily name")
        << "song" << QByteArray(R"([{"path": "https://)" + D().toUtf8() + R"(/a.mp3", "id": 1}])") << 1 << ""
        << "lumora-catalog: element 0: key \"path\": daily audio file name shorter than ten characters";
    // Only the start of the message is fixed, so the wording about the sermon_id form is free to
    // vary.
    QTest::newRow("official feed, wrong form")
        << "song-official" << QByteArray(R"([{"url": "u", "sermon_id": "1x"}])") << 1 << ""
        << "lumora-catalog: element 0: key \"sermon_id\":";
    QTest::newRow("element not an object") << "artist" << QByteArray("[1]") << 1 << ""
                                           << "lumora-catalog: element 0: expected object, got integer\n";
    // Nested failures are reported as a path: outer element and key, then inner element and the
    // missing key.
    QTest::newRow("nested album")
        << "artist-past" << QByteArray(R"([{"albums": [{"id": 1}], "id": 1, "title": "T"}])") << 1 << ""
        << "lumora-catalog: element 0: key \"albums\": element 0: key \"name\": missing\n";
    // Both a JSON object where an array belongs and truncated JSON exit 2, like unreadable input;
    // only the program's prefix is compared.
    QTest::newRow("not an array") << "album" << album << 2 << ""
                                  << "lumora-catalog: ";
    QTest::newRow("not JSON") << "album" << QByteArray("[{") << 2 << ""
                              << "lumora-catalog: ";
    QTest::newRow("unknown kind") << "programme" << QByteArray("[]") << 2 << ""
                                  << "lumora-catalog: unknown record kind";
}

void TestLumoraCatalog::check()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, content);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // Spaces in the data tag become underscores; for example, "bad song" is written to
    // bad_song.json.
    const QString path
        = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();

    const Run r = runTool({ "check", kind, path });
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // An empty expected err means stderr must be completely empty. Otherwise the expected err is a
    // prefix, and the actual stderr is printed when the check fails.
    if (err.isEmpty())
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
    else
        QVERIFY2(r.err.startsWith(err), qPrintable(r.err));
}

void TestLumoraCatalog::checkUnreadableFile()
{
    // This file is never created, so reading fails; the program must exit 2 and print nothing on
    // stdout.
    const Run r = runTool({ "check", "album", m_dir.filePath("missing.json") });
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith("lumora-catalog: cannot read"), qPrintable(r.err));
    QVERIFY(r.out.isEmpty());
}

void TestLumoraCatalog::resolve_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    const PathRoles &roles = PathRoles::instance();

    // With now at 2024-03-15 10:00, a file dated 240301 is recent. It maps to recentAudio
    // (re.test) and gains the xy folder taken from its name.
    QTest::newRow("recent daily") << kFakeHosts + QStringList { "https://" + D() + "/xy240301.mp3" } << 0
                                  << "https://re.test/xy/xy240301.mp3\n";
    // The http address with its /old/ folder is first rewritten to the https daily bucket. The
    // date 230101 is outside the recent window, so the audio host au.test is used.
    QTest::newRow("old daily") << kFakeHosts + QStringList { "http://" + D() + "/old/xy230101.mp3" } << 0
                               << "https://au.test/xy/xy230101.mp3\n";
    // Same address as the recent daily row, but now is months later, so the audio host is chosen.
    // Only the two hosts this address can reach are set.
    QTest::newRow("a later now makes it old") << QStringList { "--set", "audio=au.test", "--set",
        "recentAudio=re.test", "--now", "2024-09-01T00:00", "https://" + D() + "/xy240301.mp3" }
                                              << 0 << "https://au.test/xy/xy240301.mp3\n";
    // Verdell bucket addresses map to albumAudio, and the space is percent-encoded in the output.
    QTest::newRow("encoded") << kFakeHosts
            + QStringList { "https://" + roles.verdellBucketHost + "/songs/a b.mp3" }
                             << 0 << "https://al.test/songs/a%20b.mp3\n";
    // --wx replaces the address with the voice URL for the media id; the trailing address argument
    // is not used.
    QTest::newRow("wx") << kFakeHosts + QStringList { "--wx", "M123", "anything" } << 0
                        << "https://" + roles.wechatVoiceHost + "/voice/getvoice?mediaid=M123\n";
    // --official stops after host mapping: the http scheme survives, and the next row shows spaces
    // are not encoded.
    QTest::newRow("official") << kFakeHosts + QStringList { "--official", "http://" + D() + "/xy240301.mp3" }
                              << 0 << "http://re.test/xy/xy240301.mp3\n";
    QTest::newRow("official, nothing encoded")
        << kFakeHosts + QStringList { "--official", "https://" + roles.verdellBucketHost + "/a b.mp3" } << 0
        << "https://al.test/a b.mp3\n";
    // When albumAudio is the Verdell bucket, the ESV snapshot is rewritten onto that bucket and
    // host mapping leaves it there, so only encoding changes it.
    QTest::newRow("albums on the Verdell bucket")
        << kFakeHosts
            + QStringList { "--set", "albumAudio=" + roles.verdellBucketHost,
                  roles.mirrorEsvSnapshot + "esv_audio/01 Genesis/01.mp3" }
        << 0 << "https://" + roles.verdellBucketHost + "/bible/esv_audio/01%20Genesis/01.mp3\n";
    // With no --set, the deployment's own recentAudio value is used; the test reads it through
    // Deployment::value.
    QTest::newRow("built-in settings")
        << QStringList { "--now", "2024-03-15T10:00", "https://" + D() + "/xy240301.mp3" } << 0
        << "https://" + Deployment::value("recentAudio") + "/xy/xy240301.mp3\n";
    QTest::newRow("short daily name") << kFakeHosts + QStringList { "https://" + D() + "/a.mp3" } << 1 << "";
}

void TestLumoraCatalog::resolve()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    const Run r = runTool(QStringList { "resolve" } + args);
    QCOMPARE(r.exitCode, exitCode);
    QCOMPARE(r.out, out);
    // Only the short-name row is expected to fail, so any nonzero exit must carry that message.
    if (exitCode != 0)
        QVERIFY2(r.err.contains("daily audio file name shorter than ten characters"), qPrintable(r.err));
}

void TestLumoraCatalog::hostsListsTheDeployment()
{
    const Run r = runTool({ "hosts" });
    QCOMPARE(r.exitCode, 0);
    QStringList expected;
    // One name=value line per deployment entry, in the order Deployment::all yields them, because
    // the lists are compared as a whole.
    for (const auto &[name, value] : Deployment::all())
        expected.append(name + '=' + value);
    QCOMPARE(r.out.split('\n', Qt::SkipEmptyParts), expected);
    // The newlines on both sides make this match a whole line. The leading newline in the next
    // check also means pool7 cannot be the first line.
    QVERIFY(r.out.contains("\nverdell-bucket-host=" + PathRoles::instance().verdellBucketHost + "\n"));
    QVERIFY(r.out.contains("\npool7="));
}

void TestLumoraCatalog::usageErrors_data()
{
    // Each row is a malformed command line, and every one must exit 2 with usage text on stderr.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no command") << QStringList {};
    QTest::newRow("unknown command") << QStringList { "validate" };
    QTest::newRow("check without file") << QStringList { "check", "album" };
    QTest::newRow("check with extra argument") << QStringList { "check", "album", "a.json", "b.json" };
    QTest::newRow("resolve without address") << QStringList { "resolve", "--set", "audio=a" };
    QTest::newRow("resolve with two addresses") << QStringList { "resolve", "a", "b" };
    QTest::newRow("unknown setting") << QStringList { "resolve", "--set", "mediaHost=x", "a" };
    QTest::newRow("set without =") << QStringList { "resolve", "--set", "audio", "a" };
    QTest::newRow("set without value") << QStringList { "resolve", "a", "--set" };
    // --now needs a date and a time; a bare date is rejected.
    QTest::newRow("bad now") << QStringList { "resolve", "--now", "2024-03-15", "a" };
    QTest::newRow("unknown option") << QStringList { "resolve", "--fast", "a" };
    // --wx and --official are rejected together.
    QTest::newRow("wx with official") << QStringList { "resolve", "--official", "--wx", "M", "a" };
    QTest::newRow("hosts with argument") << QStringList { "hosts", "x" };
}

void TestLumoraCatalog::usageErrors()
{
    QFETCH(QStringList, args);
    const Run r = runTool(args);
    QCOMPARE(r.exitCode, 2);
    // Usage errors write only to stderr.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains("usage: lumora-catalog"), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestLumoraCatalog)
#include "tst_lumora_catalog.moc"
