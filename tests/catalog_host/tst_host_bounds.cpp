// What the local catalogue host spends of the machine stays bounded: the
// state folder's mode, pictures drawn and kept, child processes, the
// synthesis line, the audio folder, the live channel's listeners, and
// certificates made by several processes at once.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>
#include <sys/stat.h>

#include "audio_store.h"
#include "catalog_host.h"
#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "image_maker.h"
#include "local_ca.h"
#include "repositories/album_data_provider.h"
#include "repositories/song_data_provider.h"
#include "support/await.h"
#include "support/temp_preferences.h"

using namespace std::chrono_literals;

namespace {

// Stand-ins for the tools the host runs. Each notes its process id, so a
// test can tell whether a stopped child is really gone.
const char kFakeSpeak[] = R"(#!/bin/sh
# -v VOICE -s SPEED -w WAV -f TEXT
here=$(dirname "$0")
echo $$ >> "$here/pids"
if [ -e "$here/hang-once" ]; then rm -f "$here/hang-once"; exec sleep 600; fi
if grep -q hang-speech "$8"; then exec sleep 600; fi
cp "$8" "$6"
)";
const char kFakeEncode[] = R"(#!/bin/sh
# --quiet -m m -b 48 WAV MP3
here=$(dirname "$0")
echo $$ >> "$here/pids"
if grep -q hang-encoder "$6"; then exec sleep 600; fi
cp "$6" "$7"
)";
// Every run hangs, so the first openssl call a LocalCa makes can only end at its deadline.
const char kFakeOpenssl[] = R"(#!/bin/sh
echo $$ >> "$(dirname "$0")/pids"
exec sleep 600
)";

// Keeps the setuid, setgid and sticky bits along with the permissions, so 01777 can be told from
// 0777. Returns -1 when stat fails, which is the same "not there" value the mode table uses.
int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Under AddressSanitizer freed blocks wait in its quarantine instead of going
// back to the allocator, so resident memory says nothing about what we keep.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool residentMemoryIsMeaningful = false;
#else
constexpr bool residentMemoryIsMeaningful = true;
#endif

// Parses a line such as "VmRSS:   12345 kB": dropping the 6-character label, trimming and taking
// the first space-separated field gives 12345. Returns -1 when the file cannot be read or has no
// such line, and a -1 on both sides of a difference reads as no growth.
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QByteArray opensslOutput(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QByteArray();
    return p.readAllStandardOutput().trimmed();
}

// The same checks a client's TLS stack relies on: each key belongs to its
// certificate, and the server certificate was signed by this CA.
QString pairProblem(const QString &state)
{
    // An empty public key from the certificate counts as a mismatch, so two failed reads never
    // compare equal. openssl verify prints nothing useful and exits non-zero when the chain fails,
    // which makes its output empty here.
    const QString tls = state + QStringLiteral("/tls/");
    for (const char *name : { "ca", "server" }) {
        const QByteArray fromCert
            = opensslOutput({ "x509", "-in", tls + name + ".pem", "-noout", "-pubkey" });
        const QByteArray fromKey = opensslOutput({ "pkey", "-in", tls + name + ".key", "-pubout" });
        if (fromCert.isEmpty() || fromCert != fromKey)
            return QStringLiteral("%1 certificate and key do not match").arg(QLatin1String(name));
    }
    if (opensslOutput({ "verify", "-CAfile", tls + "ca.pem", tls + "server.pem" }).isEmpty())
        return QStringLiteral("server certificate not signed by the CA");
    return QString();
}

// Copies only the plain files of one level. QFile::copy will not overwrite an existing file, so
// the target is expected to be fresh.
bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &f : QDir(from).entryInfoList(QDir::Files)) {
        if (!QFile::copy(f.filePath(), to + QLatin1Char('/') + f.fileName()))
            return false;
    }
    return true;
}

CatalogIndex::Audio titled(const QString &title)
{
    CatalogIndex::Audio audio;
    audio.title = title;
    return audio;
}

} // namespace

// One CatalogHost, built once in initTestCase, serves the request-level checks. The other checks
// build their own AudioStore, LocalCa, ImageMaker or separate processes, so their limits do not
// disturb the shared host.
class TestHostBounds : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QTemporaryDir m_prefs;
    // Each gets a complete certificate set in initTestCase. brokenPairIsMadeAgain mixes files from
    // the two to make mismatched pairs.
    QTemporaryDir m_mine, m_other; // two sound certificate folders
    QString m_fakes;
    std::unique_ptr<CatalogHost> m_host;
    QNetworkAccessManager m_net;

    QString fake(const char *name) const { return m_fakes + QLatin1Char('/') + QLatin1String(name); }

    // Each script run appends its own pid on a line. A missing file yields an empty list, and init
    // removes the file so counts belong to the current test only.
    QList<qint64> fakePids() const
    {
        QFile f(m_fakes + QStringLiteral("/pids"));
        QList<qint64> pids;
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (!line.trimmed().isEmpty())
                    pids << line.trimmed().toLongLong();
            }
        }
        return pids;
    }

    AudioStore::Options fakeAudio() const
    {
        AudioStore::Options o;
        o.speakProgram = fake("espeak-ng");
        o.encodeProgram = fake("lame");
        return o;
    }

    QString imageUrl(const QString &path) const
    {
        return QStringLiteral("https://%1:%2%3")
            .arg(Deployment::value("img").section(QLatin1Char(':'), 0, 0))
            .arg(m_host->port())
            .arg(path);
    }

    // Keeps each request on HTTP/1.1. The caller owns the returned reply.
    QNetworkReply *send(const QString &url)
    {
        QNetworkRequest request { QUrl(url) };
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        return m_net.get(request);
    }

    // If the reply has not finished after 30 s it has no status, and toInt gives 0, so a stalled
    // request fails any comparison with a real code.
    int status(const QString &url)
    {
        QNetworkReply *reply = send(url);
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(30000);
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        reply->deleteLater();
        return code;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_fakes = m_work.filePath(QStringLiteral("fakes"));
        QVERIFY(QDir().mkpath(m_fakes));
        for (const auto &[name, body] : { std::pair { "espeak-ng", kFakeSpeak },
                 std::pair { "lame", kFakeEncode }, std::pair { "openssl", kFakeOpenssl } }) {
            QFile f(fake(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(body);
            f.close();
            // Adding owner execute lets QProcess start the scripts directly through their #! line.
            QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
        }

        // One host for the request-level checks, making audio with the
        // stand-ins: one at a time, one more waiting, a short deadline.
        CatalogHost::Options options;
        options.root = QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
        options.state = m_work.filePath(QStringLiteral("host-state"));
        // Port 0 lets the host pick a free port; later URLs read it back through port().
        options.port = 0;
        options.audio = fakeAudio();
        // With one slot and one queue place, a third concurrent synthesis is refused, which
        // synthesisLineIsBounded relies on. The 3 s deadline ends the hung child there, and two
        // listeners match liveChannelIsBounded.
        options.audio.maxRunning = 1;
        options.audio.maxQueued = 1;
        options.audio.childTimeout = 3s;
        options.live.maxListeners = 2;
        m_host = std::make_unique<CatalogHost>(options);
        QVERIFY2(m_host->start(), qPrintable(m_host->error()));

        // Adding the host's CA to the default configuration, before any request is made, lets
        // m_net and the test's own managers accept the host's certificate.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(QSslCertificate::fromPath(m_host->caCertificatePath()));
        QSslConfiguration::setDefaultConfiguration(tls);
        GlobalCdnConfig::settings() = CatalogHost::servedSettings(m_host->port());
        QVERIFY(registerTempPreferences(m_prefs));

        // Made once here so that rows needing sound certificates copy them instead of generating
        // new ones.
        for (const QTemporaryDir *dir : { &m_mine, &m_other }) {
            QString error;
            QVERIFY2(CatalogHost::prepareCertificates(dir->path(), nullptr, &error), qPrintable(error));
        }
    }

    // The scripts only ever append, so without this a test would count children from earlier
    // tests.
    void init() { QFile::remove(m_fakes + QStringLiteral("/pids")); }

    void stateFolderModes_data()
    {
        QTest::addColumn<QString>("relative"); // the state folder under a fresh folder
        QTest::addColumn<int>("before"); // -1: not there
        QTest::addColumn<int>("tlsBefore");
        QTest::addColumn<int>("after");
        QTest::newRow("existing shared folder keeps its sticky bit") << "state" << 01777 << -1 << 01777;
        QTest::newRow("existing group folder keeps its mode") << "state" << 0750 << -1 << 0750;
        QTest::newRow("new folder is private") << "state" << -1 << -1 << 0700;
        QTest::newRow("new folder and its new parents are private") << "a/b/state" << -1 << -1 << 0700;
        // The state folder's own open mode is left alone, but its pre-existing tls folder must
        // still end up 0700, as checked below.
        QTest::newRow("open key folder is made private") << "state" << 0755 << 0755 << 0755;
    }
    void stateFolderModes()
    {
        QFETCH(QString, relative);
        QFETCH(int, before);
        QFETCH(int, tlsBefore);
        QFETCH(int, after);
        // A fresh unique base under the work folder, removed when the row ends, lets the rows that
        // have no state folder really start without one.
        QTemporaryDir base(m_work.filePath(QStringLiteral("modes-XXXXXX")));
        const QString state = base.filePath(relative);
        if (before >= 0) {
            QVERIFY(QDir().mkpath(state));
            QCOMPARE(::chmod(QFile::encodeName(state).constData(), mode_t(before)), 0);
        }
        if (tlsBefore >= 0) {
            QVERIFY(QDir().mkpath(state + "/tls"));
            QCOMPARE(::chmod(QFile::encodeName(state + "/tls").constData(), mode_t(tlsBefore)), 0);
        }

        CatalogHost::Options options;
        options.root = QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
        options.state = state;
        options.port = 0;
        CatalogHost host(options);
        QVERIFY2(host.start(), qPrintable(host.error()));

        QCOMPARE(modeOf(state), after);
        // Walks up from the state folder's parent to the base. For "a/b/state" it checks base/a/b
        // and then base/a, and for "state" the body never runs because the parent is already the
        // base.
        for (QString made = QFileInfo(state).path(); made != base.path(); made = QFileInfo(made).path())
            QCOMPARE(modeOf(made), 0700);
        // The key folder and both private keys must be private whatever mode the state folder
        // keeps.
        QCOMPARE(modeOf(state + "/tls"), 0700);
        QCOMPARE(modeOf(state + "/tls/ca.key"), 0600);
        QCOMPARE(modeOf(state + "/tls/server.key"), 0600);
    }

    void synthesisChildTimesOut_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("speech hangs") << "hang-speech";
        QTest::newRow("encoder hangs") << "hang-encoder";
    }
    // With a single slot, "later" can only start once the hung child is stopped, so its completion
    // shows the slot was freed.
    void synthesisChildTimesOut()
    {
        QFETCH(QString, title);
        QTemporaryDir dir;
        AudioStore::Options options = fakeAudio();
        options.maxRunning = 1;
        options.childTimeout = 1500ms;
        AudioStore store(dir.path(), options);

        QElapsedTimer clock;
        clock.start();
        QString hungError, laterPath, laterError;
        qint64 hungAt = -1;
        bool laterDone = false;
        QVERIFY(store.fetch("hung", titled(title), [&](const QString &, const QString &error) {
            hungError = error;
            hungAt = clock.elapsed();
        }));
        // Waits for the only slot.
        QVERIFY(store.fetch("later", titled("fine"), [&](const QString &path, const QString &error) {
            laterPath = path;
            laterError = error;
            laterDone = true;
        }));
        QTRY_VERIFY_WITH_TIMEOUT(laterDone, 15000);

        QVERIFY2(hungError.contains("did not finish"), qPrintable(hungError));
        // The window allows 100 ms of slack below the 1500 ms deadline and rules out a stop long
        // after it.
        QVERIFY2(hungAt >= 1400 && hungAt < 6000, qPrintable(QString::number(hungAt)));
        QVERIFY2(laterError.isEmpty(), qPrintable(laterError));
        QFile made(laterPath);
        QVERIFY(made.open(QIODevice::ReadOnly));
        QCOMPARE(made.readAll(), QByteArray("fine"));
        // The stopped child is gone, not left running.
        const QList<qint64> pids = fakePids();
        // At least the hung child and one child of "later" must have run. In the encoder row four
        // are expected, two per fetch. Every recorded pid must stop existing, which kill with
        // signal 0 reports as failure.
        QVERIFY(pids.size() >= 2);
        for (qint64 pid : pids)
            QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0, 5000);
    }

    void certificateChildTimesOut_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("fresh folder") << false;
        // Unchecked is not broken: a CA the machine trusts is kept.
        QTest::newRow("sound certificates") << true;
    }
    void certificateChildTimesOut()
    {
        QFETCH(bool, existing);
        QTemporaryDir state;
        const QString tls = state.filePath("tls");
        if (existing)
            QVERIFY(copyFolder(m_mine.filePath("tls"), tls));
        const auto contents = [&] {
            QMap<QString, QByteArray> files;
            for (const QFileInfo &f :
                QDir(tls).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
                QFile file(f.filePath());
                files.insert(
                    f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(folder)"));
            }
            return files;
        };
        const QMap<QString, QByteArray> before = contents();

        LocalCa ca(state.path());
        // Exactly one pid and an elapsed time under 6 s show that ensure gives up after the first
        // child misses its 1.5 s deadline instead of trying further.
        ca.setOpenssl(fake("openssl"), 1500ms);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!ca.ensure(CatalogHost::hostNames()));
        QVERIFY2(ca.error().contains("did not finish"), qPrintable(ca.error()));
        QVERIFY(clock.elapsed() < 6000);
        const QList<qint64> pids = fakePids();
        QCOMPARE(pids.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pids.first()), 0) != 0, 5000);
        // Nothing half-made is left where the next start would find it.
        QCOMPARE(contents(), before);
    }

    void synthesisLineIsBounded()
    {
        SongDataProvider songs;
        AlbumDataProvider albums;
        // Needs the first VDL album to have at least three songs, whose paths are audio requests
        // to the shared host.
        const QList<Album> vdl = await(albums.fetchVdlAlbumsOnline());
        const QList<Song> list = await(songs.fetchAlbumSongsOnline(vdl.first().id));
        QVERIFY(list.size() >= 3);

        // The first hangs in the only slot; of the two that come after it,
        // one waits and the other finds the line full.
        QFile hang(m_fakes + QStringLiteral("/hang-once"));
        QVERIFY(hang.open(QIODevice::WriteOnly));
        hang.close();
        QList<QNetworkReply *> replies { send(list[0].path) };
        // Waiting for the first child to be running ensures it holds the only slot before the
        // other two arrive.
        QTRY_VERIFY_WITH_TIMEOUT(fakePids().size() == 1, 10000);
        replies << send(list[1].path) << send(list[2].path);
        QTRY_VERIFY_WITH_TIMEOUT(replies[1]->isFinished() || replies[2]->isFinished(), 10000);
        // The two later requests race for the single queue place. Whichever finished first was
        // refused, so a refused index of 1 gives a waited index of 2, and the reverse gives 1.
        const int refused = replies[1]->isFinished() ? 1 : 2;
        const int waited = 3 - refused;
        QCOMPARE(replies[refused]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QVERIFY(replies[refused]->rawHeader("Retry-After").toInt() > 0);
        QVERIFY(!replies[0]->isFinished() && !replies[waited]->isFinished());

        QTRY_VERIFY_WITH_TIMEOUT(replies[0]->isFinished() && replies[waited]->isFinished(), 20000);
        // The hung one is stopped at its deadline; the one that waited is made.
        QCOMPARE(replies[0]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        // A refusal because the line is full carries Retry-After, while a child stopped at its
        // deadline returns 503 without it, so the two failures can be told apart.
        QVERIFY(replies[0]->rawHeader("Retry-After").isEmpty());
        QCOMPARE(replies[waited]->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        qDeleteAll(replies);
        // A refused request is not remembered: asked again, it is made.
        QCOMPARE(status(list[refused].path), 200);
    }

    void liveChannelIsBounded()
    {
        // Relies on the deployment's live-stream value containing ":8443", which is swapped for
        // the host's actual port.
        const QString live = Deployment::value("live-stream").replace(":8443", QStringLiteral(":%1").arg(m_host->port()));
        // A client of its own: connections the earlier checks left in the
        // shared client's pool (some cut by the host) play no part here.
        QNetworkAccessManager net;
        const auto send = [&](const QString &url) {
            QNetworkRequest request { QUrl(url) };
            request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
            return net.get(request);
        };
        // One at a time, so each is counted before the next comes.
        QList<QNetworkReply *> streams { send(live) };
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 1, 15000);
        streams << send(live);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 2, 15000);
        // One more is turned away at once, and told when to come back.
        QNetworkReply *third = send(live);
        QTRY_VERIFY_WITH_TIMEOUT(third->isFinished(), 10000);
        QCOMPARE(third->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 503);
        QVERIFY(third->rawHeader("Retry-After").toInt() > 0);
        QCOMPARE(m_host->liveListeners(), 2);
        for (QNetworkReply *stream : std::as_const(streams)) {
            QVERIFY(!stream->isFinished());
            // The status attribute appears only once the response headers arrive, so it is retried
            // rather than read once.
            QTRY_COMPARE_WITH_TIMEOUT(stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200, 5000);
        }
        // Listeners that leave free their places.
        for (QNetworkReply *stream : std::as_const(streams))
            stream->abort();
        // Aborting closes the connections, and the host must notice this and bring its count back
        // to zero before a new listener is admitted.
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 0, 10000);
        QNetworkReply *again = send(live);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->liveListeners(), 1, 10000);
        again->abort();
        qDeleteAll(streams);
        delete third;
        delete again;
    }

    void audioFolderKeepsItsBudget()
    {
        QTemporaryDir dir;
        // Three earlier files, oldest first, over a budget of two and a half.
        const QDateTime now = QDateTime::currentDateTime();
        QStringList earlier;
        for (int i = 0; i < 3; ++i) {
            earlier << dir.filePath(QStringLiteral("earlier%1.mp3").arg(i));
            QFile f(earlier.last());
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(1000, 'x'));
            f.flush();
            // Modification times of 3, 2 and 1 hours ago make earlier0 the oldest. Flushing first
            // means no buffered write reaches the file after the time is set, which would
            // otherwise move it back to now.
            QVERIFY(f.setFileTime(now.addSecs(-3600 * (3 - i)), QFileDevice::FileModificationTime));
        }
        AudioStore::Options options = fakeAudio();
        options.budgetBytes = 2500;
        AudioStore store(dir.path(), options);
        // The budget check runs when the store opens: 3000 bytes exceed 2500, so the oldest file
        // is dropped, leaving 2000.
        QCOMPARE(store.storedBytes(), qint64(2000));
        QVERIFY(!QFile::exists(earlier[0]));

        QString path;
        QVERIFY(store.fetch(
            "new", titled(QString(1000, 'n')), [&](const QString &p, const QString &) { path = p; }));
        QTRY_VERIFY_WITH_TIMEOUT(!path.isEmpty(), 10000);
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(earlier[1]));
        QVERIFY(QFile::exists(earlier[2]));
        QCOMPARE(store.storedBytes(), qint64(2000));
    }

    void unknownImagesAreNotDrawn()
    {
        // Known artwork and a known picture must still be drawn, which shows the 404s below are
        // about unknown paths only.
        QCOMPARE(status(imageUrl("/art/vdl.jpg")), 200);
        QCOMPARE(status(imageUrl("/qvsn.png")), 200);
        // Connections, TLS sessions and allocator pools settle first.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(status(imageUrl(QStringLiteral("/art/warm%1.jpg").arg(i))), 404);
        const qint64 before = residentKb();
        // Alternates unknown art paths (odd i) with unknown top-level PNG paths (even i). Drawing
        // and keeping 300 of them would be about 29 MB, far over the 8 MB allowed.
        for (int i = 0; i < 300; ++i) {
            const QString path
                = i % 2 ? QStringLiteral("/art/madeup%1.jpg").arg(i) : QStringLiteral("/cover%1.png").arg(i);
            QCOMPARE(status(imageUrl(path)), 404);
        }
        const qint64 grown = residentKb() - before;
        // Drawn and kept, they cost about 100 KB each.
        if (residentMemoryIsMeaningful)
            QVERIFY2(grown < 8 * 1024, qPrintable(QStringLiteral("resident memory grew by %1 KB").arg(grown)));
    }

    void imageCacheKeepsItsBudget()
    {
        // Artwork is about 70 KB a picture: a handful fit.
        ImageMaker images(300 * 1024);
        QString first, last;
        for (int i = 0; i < 10; ++i) {
            last = QStringLiteral("/art/a%1.jpg").arg(i);
            // "\x89PNG" is the start of the standard PNG signature, and the label is non-ASCII
            // text.
            QVERIFY(images.png(last, QStringLiteral("名%1").arg(i)).startsWith("\x89PNG"));
            if (i == 0)
                first = last;
        }
        QVERIFY(images.cachedBytes() > 0 && images.cachedBytes() <= 300 * 1024);
        QVERIFY(images.isCached(last));
        QVERIFY(!images.isCached(first));

        // A picture larger than the whole budget is served, not kept.
        ImageMaker tiny(1024);
        // The picture is still returned, but with a 1024-byte budget nothing is kept.
        QVERIFY(!tiny.png(QStringLiteral("/x.png"), QStringLiteral("x")).isEmpty());
        QCOMPARE(tiny.cachedBytes(), qsizetype(0));
    }

    void concurrentStartsAgreeOnCertificates()
    {
        const QString program = QStringLiteral(LUMORA_BUILD_BIN_DIR "/lumora-catalog");
        QVERIFY(QFile::exists(program));
        // Each round starts two processes on the same empty state folder. Repeating six times
        // gives the race between them several chances to show.
        for (int round = 0; round < 6; ++round) {
            QTemporaryDir state;
            QProcess a, b;
            for (QProcess *p : { &a, &b })
                p->start(program, { "serve", "--print-ca", "--state", state.path() });
            for (QProcess *p : { &a, &b }) {
                QVERIFY(p->waitForFinished(120000));
                // Both must succeed, print the same CA, match the CA stored on disk, and leave a
                // key and certificate pair that passes pairProblem.
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
            const QByteArray printed = a.readAllStandardOutput();
            QVERIFY(printed.startsWith("-----BEGIN CERTIFICATE-----"));
            QCOMPARE(b.readAllStandardOutput(), printed);
            QFile ca(state.filePath("tls/ca.pem"));
            QVERIFY(ca.open(QIODevice::ReadOnly));
            QCOMPARE(ca.readAll(), printed);
            const QString problem = pairProblem(state.path());
            QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problem)));
        }
    }

    void brokenPairIsMadeAgain_data()
    {
        QTest::addColumn<QStringList>("fromOther"); // files taken from another state folder
        QTest::addColumn<int>("cutShort"); // bytes left of server.pem; -1: whole
        QTest::addColumn<bool>("caKept");
        QTest::newRow("server key of another pair") << QStringList { "server.key" } << -1 << true;
        QTest::newRow("server pair of another CA")
            << QStringList { "server.key", "server.pem" } << -1 << true;
        QTest::newRow("server certificate cut short") << QStringList() << 300 << true;
        // A CA whose key does not match cannot sign, so here a new CA is expected, unlike the
        // other rows where the existing CA is kept.
        QTest::newRow("CA key of another pair") << QStringList { "ca.key" } << -1 << false;
    }
    void brokenPairIsMadeAgain()
    {
        QFETCH(QStringList, fromOther);
        QFETCH(int, cutShort);
        QFETCH(bool, caKept);
        QTemporaryDir state;
        QVERIFY(copyFolder(m_mine.filePath("tls"), state.filePath("tls")));
        for (const QString &name : fromOther) {
            // Removed first because QFile::copy does not replace an existing file.
            QVERIFY(QFile::remove(state.filePath("tls/" + name)));
            QVERIFY(QFile::copy(m_other.filePath("tls/" + name), state.filePath("tls/" + name)));
        }
        if (cutShort >= 0)
            QVERIFY(QFile::resize(state.filePath("tls/server.pem"), cutShort));

        QString error;
        QVERIFY2(CatalogHost::prepareCertificates(state.path(), nullptr, &error), qPrintable(error));
        const QString problem = pairProblem(state.path());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QFile ca(state.filePath("tls/ca.pem")), original(m_mine.filePath("tls/ca.pem"));
        QVERIFY(ca.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
        // A sound CA is kept: the machine that trusts it keeps working.
        QCOMPARE(ca.readAll() == original.readAll(), caKept);
    }
};

// QTEST_MAIN supplies the application object whose event loop the signal spies, the QTRY waits and
// the network replies depend on.
QTEST_MAIN(TestHostBounds)
#include "tst_host_bounds.moc"
