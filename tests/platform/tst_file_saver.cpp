// Downloads through the real client from the real HTTPS test host into a
// temporary downloads folder: what lands there, under which name, and what
// a failed or cancelled download leaves behind (nothing).
#include <QtTest>

#include <memory>

#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "qt/downloads_file_saver.h"
#include "support/await.h"
#include "support/test_host.h"

using namespace std::chrono_literals;

namespace {

// Bytes that are not all alike, so a misplaced or missing piece shows.
QByteArray audioBody(int size)
{
    // Qt::Uninitialized skips zero-filling, since the loop below writes every byte.
    QByteArray body(size, Qt::Uninitialized);
    // Each byte is (7i + i/251) mod 256. For example i = 1 gives 7, and i = 251 gives (1757 + 1) &
    // 255 = 222. The i/251 term shifts the pattern every 251 bytes, so it does not simply repeat
    // every 256 bytes.
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 251) & 0xff);
    return body;
}

// failed is set for every error; cancelled is set only when the error was a FileSaveCancelled.
struct Outcome
{
    bool failed = false;
    bool cancelled = false;
    QString message;
};

// The handlers are tried in order, so a FileSaveCancelled reaches the first one and any other
// std::runtime_error sets only failed. Exceptions of other types leave this function and fail the
// test.
Outcome outcomeOf(QCoro::Task<QString> save)
{
    Outcome o;
    try {
        // The saved path is dropped; a success leaves the Outcome at its defaults (not failed, no
        // message).
        await(std::move(save));
    } catch (const FileSaveCancelled &e) {
        o.failed = o.cancelled = true;
        o.message = QString::fromUtf8(e.what());
    } catch (const std::runtime_error &e) {
        o.failed = true;
        o.message = QString::fromUtf8(e.what());
    }
    return o;
}

} // namespace

// One test host is started once for the whole case, and one saver serves every test. Each test
// function and each data row gets a fresh temporary root with a path provider pointing at it.
class TestFileSaver : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // init() replaces this for each test and each row; the previous QTemporaryDir is destroyed,
    // and by default that removes its folder.
    std::unique_ptr<QTemporaryDir> m_root;
    DownloadsFileSaver m_saver;

    // This is only where the downloads folder is expected to be; it need not exist yet.
    QString downloads() const { return m_root->filePath("downloads"); }
    QUrl url(const QString &path, const QString &host = "media.localhost") const
    {
        return QUrl(m_host.origin(host) + path);
    }

    // Every file under the temporary root (downloads, cache, anything a
    // name might have escaped to), relative to it.
    QStringList filesUnderRoot() const
    {
        QStringList files;
        // Hidden and System are added because QDir::Files alone skips hidden and system files, so
        // a stray dot-file or partial download would otherwise go unseen.
        QDirIterator it(
            m_root->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root->path()).relativeFilePath(it.next());
        // The list is sorted so that comparisons with fixed lists do not depend on the order the
        // directory walk returns.
        files.sort();
        return files;
    }

    static QByteArray contentOf(const QString &path)
    {
        QFile f(path);
        // A missing or unreadable file reads as empty, so a content comparison fails instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The QVERIFY checks here return from this helper only, and the calling test goes on after a
    // failure.
    void putExisting(const QString &name, const QByteArray &content)
    {
        // mkpath also succeeds when the folder already exists.
        QVERIFY(QDir().mkpath(downloads()));
        QFile f(QDir(downloads()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }
    void init()
    {
        // Served answers and recorded requests from earlier tests or rows are dropped, so request
        // counts start from zero.
        m_host.clearAnswers();
        m_host.clearRequests();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The provider is registered again for every test, pointing at that test's fresh root.
        PluginRegistry::instance().registerPlugin(
            "PathProviderPlugin", std::make_unique<TempPathProvider>(m_root->path()));
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void savesWhatWasServedWithProgress()
    {
        // This is 300 * 1024 = 307200 bytes, so the last progress report must be (307200, 307200).
        const QByteArray body = audioBody(300 * 1024);
        m_host.serve("media.localhost", "/a/ep.mp3", TestHost::Answer::text(body, "audio/mpeg"));
        FileSaveControl control;
        QList<QPair<qint64, qint64>> progress;
        connect(&control, &FileSaveControl::progress, this,
            [&](qint64 received, qint64 total) { progress << qMakePair(received, total); });

        // The downloads folder does not exist yet.
        const QString path = await(m_saver.saveFromUrl(url("/a/ep.mp3"), "P-T.mp3", &control));

        QCOMPARE(path, QDir(downloads()).absoluteFilePath("P-T.mp3"));
        QCOMPARE(contentOf(path), body);
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/P-T.mp3" });
        // At least one progress report must have been sent, and the last one must show all bytes
        // received out of a known total.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), qMakePair(qint64(body.size()), qint64(body.size())));
        // The test host saw exactly one request, so the download was not retried.
        QCOMPARE(m_host.requestsTo("media.localhost", "/a/ep.mp3").size(), 1);

        // A second download of the name replaces the file once complete.
        const QByteArray newer = audioBody(1000).toBase64();
        // This is base64 of 1000 bytes, 1336 characters, so it differs in both length and content;
        // any leftover of the older file would show.
        m_host.serve("media.localhost", "/a/ep.mp3", TestHost::Answer::text(newer, "audio/mpeg"));
        // Called without a control; the same name resolves to the same path.
        QCOMPARE(await(m_saver.saveFromUrl(url("/a/ep.mp3"), "P-T.mp3")), path);
        QCOMPARE(contentOf(path), newer);
        // The replacement leaves no temporary or backup file beside the name.
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/P-T.mp3" });
    }

    void namesStayInsideTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // U+1F600 is four bytes of UTF-8 and a surrogate pair in QString, so a cut must never
        // split it.
        const QString smile = QStringLiteral("\U0001F600"); // four bytes of UTF-8, two UTF-16 units
        // Per the expected names, a leading dot, each slash or backslash, control characters, DEL,
        // NUL and U+202E each become one underscore. Dots inside a name, as in "Vol.
        // 2..final.mp3", are kept.
        QTest::newRow("parent folder") << "../x.mp3" << "___x.mp3";
        QTest::newRow("subfolder") << "a/b.mp3" << "a_b.mp3";
        QTest::newRow("backslash") << "a\\b.mp3" << "a_b.mp3";
        QTest::newRow("absolute path") << "/etc/passwd" << "_etc_passwd";
        QTest::newRow("newline") << "a\nb.mp3" << "a_b.mp3";
        QTest::newRow("tab and delete") << "a\tb\x7f.mp3" << "a_b_.mp3";
        QTest::newRow("nul") << QString::fromUtf8("a\0b.mp3", 7) << "a_b.mp3";
        QTest::newRow("right-to-left override") << QStringLiteral("a\u202Egpj.mp3") << "a_gpj.mp3";
        QTest::newRow("dot dot") << ".." << "__";
        QTest::newRow("dot") << "." << "_";
        // An empty name falls back to "download".
        QTest::newRow("empty") << "" << "download";
        QTest::newRow("hidden") << ".hidden.mp3" << "_hidden.mp3";
        QTest::newRow("Chinese with spaces")
            << QStringLiteral("每日 灵粮 - 2024 03 15.mp3") << QStringLiteral("每日 灵粮 - 2024 03 15.mp3");
        QTest::newRow("dots inside") << "Vol. 2..final.mp3" << "Vol. 2..final.mp3";
        // 300 bytes of stem: cut to what fits in 200 with ".mp3", whole characters only.
        const QString chang(QChar(0x957F)); // three bytes of UTF-8
        // The stem is 100 × 3 = 300 bytes. A 200-byte cap less 4 bytes for ".mp3" leaves 196
        // bytes, and 196 / 3 gives 65 whole characters, so the name is 195 + 4 = 199 bytes.
        QTest::newRow("long Chinese") << chang.repeated(100) + ".mp3" << chang.repeated(65) + ".mp3";
        // The stem is 60 × 4 = 240 bytes; 196 / 4 gives 49 whole emoji, so the name is exactly 196
        // + 4 = 200 bytes.
        QTest::newRow("long emoji") << smile.repeated(60) + ".mp3" << smile.repeated(49) + ".mp3";
    }
    void namesStayInsideTheDownloadsFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        m_host.serve("/ep.mp3", TestHost::Answer::text("abc", "audio/mpeg"));

        const QString path = await(m_saver.saveFromUrl(url("/ep.mp3"), name));

        QCOMPARE(QFileInfo(path).fileName(), expected);
        // The file must sit directly in the downloads folder, not in a subfolder the name might
        // have made.
        QCOMPARE(QFileInfo(path).absolutePath(), QDir(downloads()).absolutePath());
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/" + expected });
        QCOMPARE(contentOf(path), QByteArray("abc"));
        // The limit is counted in UTF-8 bytes, not in QString units.
        QVERIFY(expected.toUtf8().size() <= DownloadsFileSaver::maxNameBytes);
    }

    void failuresLeaveNoFile_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reason");

        QTest::newRow("404") << 404 << false << "media.localhost" << "status 404";
        QTest::newRow("500") << 500 << false << "media.localhost" << "status 500";
        // When drop is set the status is not used, because the served answer is a dropped
        // connection.
        QTest::newRow("dropped connection") << 200 << true << "media.localhost" << "";
        // The test certificate does not name this host.
        QTest::newRow("certificate for another name") << 200 << false << "untrusted.localhost" << "";
    }
    void failuresLeaveNoFile()
    {
        QFETCH(int, status);
        QFETCH(bool, drop);
        QFETCH(QString, host);
        QFETCH(QString, reason);
        m_host.serve("/f.mp3",
            drop ? TestHost::Answer::dropped()
                 : TestHost::Answer::text("an error page", "text/html", status));
        // An earlier file carries one of the two names, to show that a failure does not truncate
        // or replace it.
        putExisting("keep.mp3", "the earlier download");

        // A new name is tried first, then the existing one; both must fail without counting as a
        // cancel.
        for (const QString name : { "new.mp3", "keep.mp3" }) {
            const Outcome o = outcomeOf(m_saver.saveFromUrl(url("/f.mp3", host), name));
            QVERIFY2(o.failed && !o.cancelled, qPrintable(name));
            QVERIFY2(!o.message.isEmpty() && o.message.contains(reason), qPrintable(o.message));
        }
        // No new file, and the file that had the name is untouched.
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/keep.mp3" });
        QCOMPARE(contentOf(QDir(downloads()).filePath("keep.mp3")), QByteArray("the earlier download"));
    }

    void refusesWhatIsNoWebAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/hosts";
        QTest::newRow("ftp") << "ftp://media.localhost/a.mp3";
        // This has no scheme, so it is neither http nor https.
        QTest::newRow("relative") << "/a.mp3";
        QTest::newRow("empty") << "";
    }
    void refusesWhatIsNoWebAddress()
    {
        QFETCH(QString, address);
        const Outcome o = outcomeOf(m_saver.saveFromUrl(QUrl(address), "a.mp3"));
        QVERIFY(o.failed && !o.cancelled);
        // filesUnderRoot lists files only, so an empty downloads folder created along the way
        // would still pass.
        QCOMPARE(filesUnderRoot(), QStringList {});
    }

    void cancelLeavesNoFile_data()
    {
        QTest::addColumn<int>("when"); // 0: before the call, 1: while waiting for the answer, 2: mid-body
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("bodySize");

        // With cancel before the call, no request may reach the host.
        QTest::newRow("before it starts") << 0 << 0 << 1000;
        // The answer waits 3000 ms and the cancel comes at 100 ms, so the save must end long
        // before the delay is over.
        QTest::newRow("before the answer") << 1 << 3000 << 1000;
        // A 16 MiB body, cancelled on the first progress report, so the cancel lands while the
        // body is still arriving.
        QTest::newRow("mid-body") << 2 << 0 << 16 * 1024 * 1024;
    }
    void cancelLeavesNoFile()
    {
        QFETCH(int, when);
        QFETCH(int, delayMs);
        QFETCH(int, bodySize);
        TestHost::Answer answer = TestHost::Answer::text(audioBody(bodySize), "audio/mpeg");
        answer.delay = std::chrono::milliseconds(delayMs);
        m_host.serve("/big.mp3", answer);
        putExisting("big.mp3", "the earlier download");

        FileSaveControl control;
        if (when == 0)
            control.cancel();
        else if (when == 1)
            QTimer::singleShot(100ms, &control, &FileSaveControl::cancel);
        else
            connect(&control, &FileSaveControl::progress, &control, &FileSaveControl::cancel);

        QElapsedTimer clock;
        clock.start();
        const Outcome o = outcomeOf(m_saver.saveFromUrl(url("/big.mp3"), "big.mp3", &control));
        QVERIFY2(o.cancelled, qPrintable(o.message));
        // A cancel ends the wait; it does not sit out the answer's delay.
        if (delayMs > 0)
            QVERIFY(clock.elapsed() < delayMs);
        if (when == 0)
            QCOMPARE(m_host.requests().size(), 0);
        // The existing big.mp3 keeps its old content, and no partial file of the 16 MiB body is
        // left.
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/big.mp3" });
        QCOMPARE(contentOf(QDir(downloads()).filePath("big.mp3")), QByteArray("the earlier download"));
    }
};

// This runs under a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestFileSaver)
#include "tst_file_saver.moc"
