// The host's records on both engines: an SQLite file of one host, and a
// PostgreSQL database that several hosts share and reach at the same moment.
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <barrier>
#include <thread>

#include "database_address.h"
#include "mark_store.h"
#include "scratch_postgres.h"

namespace {

void addEngineRows()
{
    QTest::addColumn<bool>("postgres");
    QTest::newRow("SQLite") << false;
    QTest::newRow("PostgreSQL") << true;
}

qint64 countOf(const DatabaseAddress &address, const QString &sql)
{
    qint64 n = -1;
    {
        QSqlDatabase db = address.addConnection(QStringLiteral("counter"));
        QSqlQuery q(db);
        if (db.open() && q.exec(sql) && q.next())
            n = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("counter"));
    return n;
}

MarkStore::Mark songPlayed(qint64 songId, const QString &key = QString())
{
    MarkStore::Mark m;
    m.key = key;
    m.kind = QStringLiteral("song-played");
    m.received = QDateTime::currentDateTimeUtc();
    m.songId = songId;
    m.body = QStringLiteral("{\"appType\":3,\"songId\":%1}").arg(songId);
    return m;
}

} // namespace

class TestMarkStore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;
    std::unique_ptr<ScratchPostgres> m_postgres;

    // An empty database of the row's engine; nullopt: the row skips.
    std::optional<DatabaseAddress> freshDatabase(bool postgres)
    {
        if (!postgres)
            return DatabaseAddress::sqliteFile(m_dir.filePath(QStringLiteral("store-%1.sqlite").arg(++m_files)));
        if (!m_postgres->address())
            return std::nullopt;
        m_postgres->wipe();
        return m_postgres->address();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_postgres = std::make_unique<ScratchPostgres>(QStringLiteral("lumora_mark_store"));
        // A server was named but cannot be used: that fails, it does not skip.
        if (ScratchPostgres::wanted())
            QVERIFY2(m_postgres->address(), qPrintable(m_postgres->error()));
    }
    void cleanupTestCase() { m_postgres.reset(); }

    void databaseAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("display");
        QTest::newRow("every part, encoded password")
            << "postgresql://ann:s%40cret%3A1@db.example:6543/lumora?sslmode=verify-full" << "db.example" << 6543
            << "ann" << "s@cret:1" << "lumora" << "sslmode=verify-full;connect_timeout=10"
            << "postgresql://ann@db.example:6543/lumora";
        QTest::newRow("socket folder") << "postgresql:///lumora?host=/run/postgresql" << "/run/postgresql" << -1 << ""
                                       << "" << "lumora" << "connect_timeout=10"
                                       << "postgresql:///lumora?host=/run/postgresql";
        QTest::newRow("user over a socket, own timeout")
            << "postgres://ann@/lumora?host=/tmp/pg&connect_timeout=3" << "/tmp/pg" << -1 << "ann" << ""
            << "lumora" << "connect_timeout=3" << "postgresql://ann@/lumora?host=/tmp/pg";
        QTest::newRow("IPv6 address") << "postgresql://[::1]:5432/db" << "::1" << 5432 << "" << "" << "db"
                                      << "connect_timeout=10" << "postgresql://[::1]:5432/db";
        QTest::newRow("user and password in the query")
            << "postgresql://db.example/db?user=ann&password=pw%26x" << "db.example" << -1 << "ann" << "pw&x" << "db"
            << "connect_timeout=10" << "postgresql://ann@db.example/db";
        QTest::newRow("encoded database name") << "postgresql://h/lumora%20live" << "h" << -1 << "" << ""
                                               << "lumora live" << "connect_timeout=10"
                                               << "postgresql://h/lumora%20live";
    }
    void databaseAddresses()
    {
        QFETCH(QString, url);
        QString error;
        const std::optional<DatabaseAddress> a = DatabaseAddress::fromUrl(url, &error);
        QVERIFY2(a, qPrintable(error));
        QCOMPARE(a->engine(), DatabaseAddress::Engine::PostgreSQL);
        QTEST(a->host(), "host");
        QTEST(a->port(), "port");
        QTEST(a->user(), "user");
        QTEST(a->password(), "password");
        QTEST(a->databaseName(), "name");
        QTEST(a->connectOptions(), "options");
        QTEST(a->display(), "display");
    }

    void badDatabaseAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("why");
        QTest::newRow("another scheme") << "mysql://h/db" << "postgresql://";
        QTest::newRow("a file path") << "/var/lib/lumora.sqlite" << "postgresql://";
        QTest::newRow("no database") << "postgresql://h/" << "names no database";
        QTest::newRow("folders in the path") << "postgresql://h/a/b" << "names no database";
        QTest::newRow("port not a number") << "postgresql://h:port/db" << "not a database URL";
        QTest::newRow("port out of range") << "postgresql://h/db?port=70000" << "port";
        QTest::newRow("host twice") << "postgresql://h/db?host=/tmp" << "twice";
        // The driver joins settings with spaces unquoted: a space would start one of the sender's choosing.
        QTest::newRow("setting that smuggles another") << "postgresql://h/db?sslmode=disable%20host%3Devil" << "cannot carry";
        QTest::newRow("setting not passed on") << "postgresql://h/db?options=-csearch_path%3Dx" << "does not take";
    }
    void badDatabaseAddresses()
    {
        QFETCH(QString, url);
        QFETCH(QString, why);
        QString error;
        QVERIFY(!DatabaseAddress::fromUrl(url, &error));
        QVERIFY2(error.contains(why), qPrintable(error));
    }

    void unreachableDatabaseNamesItWithoutPassword()
    {
        QTemporaryDir noServer;
        const std::optional<DatabaseAddress> a = DatabaseAddress::fromUrl(
            QStringLiteral("postgresql://ann:topsecret@/lumora?host=%1&connect_timeout=2").arg(noServer.path()), nullptr);
        QVERIFY(a);
        MarkStore store(*a, QStringLiteral("unreachable"));
        QVERIFY(!store.isOpen());
        QVERIFY2(!store.error().contains(QLatin1String("topsecret")), qPrintable(store.error()));
        QVERIFY2(store.error().contains(a->display()) || store.error().contains(QLatin1String("QPSQL")),
            qPrintable(store.error()));
    }

    void marksAreKeptOncePerKey_data() { addEngineRows(); }
    void marksAreKeptOncePerKey()
    {
        QFETCH(bool, postgres);
        const std::optional<DatabaseAddress> address = freshDatabase(postgres);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        MarkStore store(*address, QStringLiteral("marks"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));

        MarkStore::Mark full = songPlayed(10101, QStringLiteral("k-1"));
        full.albumId = 101;
        full.title = QStringLiteral("晨祷 · 第一讲");
        QVERIFY(store.addMark(full));
        QVERIFY2(store.addMark(full), qPrintable(store.error())); // sent again: kept once, still a success
        // Without a key every mark counts, however alike.
        QVERIFY(store.addMark(songPlayed(7)));
        QVERIFY(store.addMark(songPlayed(7)));

        const QList<MarkStore::Mark> last = store.lastMarks(10);
        QCOMPARE(last.size(), 3);
        QCOMPARE(last[0].key, QStringLiteral("k-1"));
        QCOMPARE(last[0].albumId, std::optional<qint64>(101));
        QCOMPARE(last[0].artistId, std::optional<qint64>());
        QCOMPARE(last[0].title, full.title);
        QCOMPARE(last[0].received, full.received.toUTC());
        QVERIFY(!last[1].key.isEmpty() && last[1].key != last[2].key);
        QCOMPARE(store.countsByKind(), (QList<QPair<QString, qint64>> { { QStringLiteral("song-played"), 3 } }));
    }

    void shortCodes_data() { addEngineRows(); }
    void shortCodes()
    {
        QFETCH(bool, postgres);
        const std::optional<DatabaseAddress> address = freshDatabase(postgres);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        MarkStore store(*address, QStringLiteral("codes"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));

        const QString a = QStringLiteral("https://share.lumora.localhost/share/share-audio-4.html?name=晨&src=a b");
        // Longer than a PostgreSQL index row may be.
        const QString longest = QStringLiteral("https://share.lumora.localhost/?q=") + QString(16 * 1024, QLatin1Char('x'));
        const QString codeA = store.shortCodeFor(a);
        const QString codeLong = store.shortCodeFor(longest);
        QVERIFY2(!codeA.isEmpty() && !codeLong.isEmpty(), qPrintable(store.error()));
        QVERIFY(codeA != codeLong);
        QCOMPARE(store.shortCodeFor(a), codeA);
        QCOMPARE(store.shortCodeFor(longest), codeLong);
        QCOMPARE(store.fullUrlFor(codeA), std::optional<QString>(a));
        QCOMPARE(store.fullUrlFor(codeLong), std::optional<QString>(longest));
        QCOMPARE(store.fullUrlFor(QStringLiteral("nosuch1")), std::optional<QString>());
    }

    void takenCodeIsNotHandedOut_data() { addEngineRows(); }
    void takenCodeIsNotHandedOut()
    {
        QFETCH(bool, postgres);
        const std::optional<DatabaseAddress> address = freshDatabase(postgres);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        MarkStore store(*address, QStringLiteral("collisions"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        QStringList codes { QStringLiteral("aaaaaaa"), QStringLiteral("aaaaaaa"), QStringLiteral("bbbbbbb") };
        store.setCodeMaker([&codes]() { return codes.isEmpty() ? QStringLiteral("aaaaaaa") : codes.takeFirst(); });

        QCOMPARE(store.shortCodeFor(QStringLiteral("https://a.example/")), QStringLiteral("aaaaaaa"));
        // The code is taken: another one, and the first address keeps its own.
        QCOMPARE(store.shortCodeFor(QStringLiteral("https://b.example/")), QStringLiteral("bbbbbbb"));
        QCOMPARE(store.fullUrlFor(QStringLiteral("aaaaaaa")), std::optional<QString>(QStringLiteral("https://a.example/")));
        // Only taken codes left: a bounded number of tries, then a failure.
        QCOMPARE(store.shortCodeFor(QStringLiteral("https://c.example/")), QString());
        QVERIFY(!store.error().isEmpty());
        QCOMPARE(countOf(*address, QStringLiteral("SELECT COUNT(*) FROM links")), qint64(2));
    }

    // Two hosts on one database, asked for the same address at the same
    // moment, each on its own connection: one row, one code for both. The
    // first round also makes the tables from both at once.
    void simultaneousRequestsGetOneCode_data() { addEngineRows(); }
    void simultaneousRequestsGetOneCode()
    {
        QFETCH(bool, postgres);
        const std::optional<DatabaseAddress> address = freshDatabase(postgres);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        constexpr int kRounds = 25;
        QStringList codes[2];
        QString errors[2];
        std::barrier sync(2);
        const auto host = [&](int i) {
            sync.arrive_and_wait();
            MarkStore store(*address, QStringLiteral("host-%1").arg(i));
            if (!store.isOpen()) {
                errors[i] = store.error();
                sync.arrive_and_drop();
                return;
            }
            for (int round = 0; round < kRounds; ++round) {
                sync.arrive_and_wait();
                codes[i] << store.shortCodeFor(QStringLiteral("https://share.lumora.localhost/%1").arg(round));
            }
            errors[i] = store.error();
            sync.arrive_and_drop();
        };
        std::thread first(host, 0), second(host, 1);
        first.join();
        second.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + QLatin1Char('\n') + errors[1]));
        QCOMPARE(codes[0].size(), kRounds);
        QCOMPARE(codes[0], codes[1]);
        QVERIFY(!codes[0].contains(QString()));
        QCOMPARE(countOf(*address, QStringLiteral("SELECT COUNT(*) FROM links")), qint64(kRounds));
        QCOMPARE(countOf(*address, QStringLiteral("SELECT COUNT(DISTINCT code) FROM links")), qint64(kRounds));
    }

    void newerSchemaIsRefused_data() { addEngineRows(); }
    void newerSchemaIsRefused()
    {
        QFETCH(bool, postgres);
        const std::optional<DatabaseAddress> address = freshDatabase(postgres);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        {
            MarkStore made(*address, QStringLiteral("maker"));
            QVERIFY2(made.isOpen(), qPrintable(made.error()));
            QVERIFY(made.addMark(songPlayed(1)));
        }
        {
            QSqlDatabase db = address->addConnection(QStringLiteral("bump"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("UPDATE schema_version SET version = %1").arg(MarkStore::kSchemaVersion + 1)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bump"));
        MarkStore later(*address, QStringLiteral("later"));
        QVERIFY(!later.isOpen());
        QVERIFY2(later.error().contains(QStringLiteral("schema version %1").arg(MarkStore::kSchemaVersion + 1)),
            qPrintable(later.error()));
        // Refused, not rewritten: the records are still there.
        QCOMPARE(countOf(*address, QStringLiteral("SELECT COUNT(*) FROM marks")), qint64(1));
    }

    // A state folder from before the schema had a version keeps its records.
    void unversionedFileIsUpgraded()
    {
        const QString path = m_dir.filePath(QStringLiteral("unversioned.sqlite"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            for (const char *sql : {
                     "CREATE TABLE marks (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, received TEXT NOT "
                     "NULL, song_id INTEGER, album_id INTEGER, artist_id INTEGER, title TEXT, body TEXT NOT NULL)",
                     "CREATE TABLE links (code TEXT PRIMARY KEY, full_url TEXT NOT NULL UNIQUE, created TEXT NOT NULL)",
                     "INSERT INTO marks (id, kind, received, song_id, body) VALUES (41, 'song-played', "
                     "'2026-01-02T03:04:05.000Z', 9, '{}')",
                     "INSERT INTO links VALUES ('oldcode', 'https://old.example/x', '2026-01-02T03:04:05Z')" })
                QVERIFY2(q.exec(QLatin1String(sql)), sql);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("old"));

        MarkStore store(path, QStringLiteral("upgraded"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        QCOMPARE(store.shortCodeFor(QStringLiteral("https://old.example/x")), QStringLiteral("oldcode"));
        QCOMPARE(store.fullUrlFor(QStringLiteral("oldcode")), std::optional<QString>(QStringLiteral("https://old.example/x")));
        QVERIFY(store.addMark(songPlayed(10)));
        const QList<MarkStore::Mark> marks = store.lastMarks(10);
        QCOMPARE(marks.size(), 2);
        QCOMPARE(marks[0].id, qint64(41));
        QCOMPARE(marks[0].songId, std::optional<qint64>(9));
        QVERIFY(marks[1].id > 41);
    }

    // A server restart or a dropped idle connection between two requests
    // costs the host nothing but a new connection.
    void lostConnectionIsOpenedAgain()
    {
        const std::optional<DatabaseAddress> address = freshDatabase(true);
        if (!address)
            QSKIP(ScratchPostgres::kSkip);
        MarkStore store(*address, QStringLiteral("dropped"));
        QVERIFY2(store.isOpen(), qPrintable(store.error()));
        QVERIFY(store.addMark(songPlayed(1)));
        QVERIFY(m_postgres->runOn(*address,
            { QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                             "WHERE datname = current_database() AND pid <> pg_backend_pid()") }));
        QVERIFY2(store.addMark(songPlayed(2)), qPrintable(store.error()));
        QCOMPARE(store.lastMarks(10).size(), 2);
    }

    void serveRefusesADatabaseItCannotUse_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database URL") << "mysql://h/db" << 2 << "--database:";
        QTest::newRow("no server there") << "postgresql://ann:topsecret@/lumora?host=%1&connect_timeout=2" << 1
                                         << "cannot open the database";
    }
    void serveRefusesADatabaseItCannotUse()
    {
        QFETCH(QString, url);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        QTemporaryDir state, noServer;
        QProcess serve;
        serve.start(QStringLiteral(LUMORA_BUILD_BIN_DIR "/lumora-catalog"),
            { "serve", "--state", state.path(), "--database", url.contains("%1") ? url.arg(noServer.path()) : url });
        QVERIFY(serve.waitForFinished(120000));
        const QString output = QString::fromUtf8(serve.readAllStandardOutput() + serve.readAllStandardError());
        QCOMPARE(serve.exitCode(), exitCode);
        QVERIFY2(output.contains(message), qPrintable(output));
        QVERIFY2(!output.contains(QLatin1String("topsecret")), qPrintable(output));
    }
};

QTEST_MAIN(TestMarkStore)
#include "tst_mark_store.moc"
