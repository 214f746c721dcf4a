/*
 * Keeps usage marks and short links on one named Qt SQL connection, on SQLite or PostgreSQL. The
 * constructor checks the driver and opens the connection. It then runs prepareSchema in one
 * transaction, which creates, checks or upgrades the tables, and isOpen is true only if that
 * succeeds. Every later statement goes through run. run binds the values, keeps the latest error
 * in m_error, and on PostgreSQL reopens a dropped connection once. Short codes come from
 * m_codeMaker, and the unique keys on code and url_key settle clashes, so hosts sharing a database
 * end up with one row per address.
 */
#include "mark_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUuid>
#include <QVariant>

namespace {

// How many fresh codes shortCodeFor tries before it gives up. Only a clash on the code itself uses
// one up; a clash on the address returns the row already there.
constexpr int kCodeAttempts = 16;
// The advisory lock key hosts take while making the tables; any number no
// other program on the database uses.
constexpr qint64 kSchemaLock = 7336201;

// An empty optional binds as a null QVariant of the column's type, so the column gets SQL NULL; a
// present one binds its value.
QVariant orNull(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong)); }
QVariant orNull(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString)); }

// The reverse of orNull when reading: a NULL column becomes nullopt, and anything else becomes its
// toLongLong value.
std::optional<qint64> optInt(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}

QString randomCode()
{
    // Seven characters, each drawn by the system random generator from alphabet. sizeof alphabet -
    // 1 leaves out the terminating NUL, so the NUL is never drawn.
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString code;
    for (int i = 0; i < 7; ++i)
        code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return code;
}

// Addresses may be 16 KB long, past what a PostgreSQL index row holds: the
// unique key is their digest.
QString urlKey(const QString &fullUrl)
{
    // Hex SHA-256 of the UTF-8 address. It is 64 characters whatever the address length, and equal
    // addresses give equal keys, so the unique url_key catches a repeat.
    return QString::fromLatin1(QCryptographicHash::hash(fullUrl.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The same tables on both engines; only the identity column is spelled apart.
QStringList createTables(DatabaseAddress::Engine engine)
{
    const bool pg = engine == DatabaseAddress::Engine::PostgreSQL;
    // The statements run in order inside the caller's transaction. %2 spells the three id columns
    // BIGINT on PostgreSQL and INTEGER on SQLite. The unique mark_key is what lets addMark drop a
    // repeated mark, and shortCodeFor relies on both code and url_key being unique in links.
    return {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE marks (id %1, mark_key TEXT NOT NULL UNIQUE, kind TEXT NOT NULL, "
                       "received TEXT NOT NULL, song_id %2, album_id %2, artist_id %2, title TEXT, body TEXT NOT NULL)")
            .arg(pg ? QStringLiteral("BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY")
                    : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
                pg ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER")),
        QStringLiteral("CREATE TABLE links (code TEXT PRIMARY KEY, url_key TEXT NOT NULL UNIQUE, full_url TEXT NOT NULL, "
                       "created TEXT NOT NULL)"),
    };
}

} // namespace

// m_codeMaker starts as randomCode, and setCodeMaker may replace it later. A failure leaves m_open
// false and the reason in m_error, for callers to read through isOpen and error.
MarkStore::MarkStore(const DatabaseAddress &address, const QString &connectionName)
    : m_address(address)
    , m_connection(connectionName)
    , m_codeMaker(randomCode)
{
    // Checked before adding the connection, so a missing driver gets a message that names its
    // package.
    if (!QSqlDatabase::isDriverAvailable(m_address.driverName())) {
        m_error = QStringLiteral("Qt SQL has no %1 driver here (Debian package: %2)")
                      .arg(m_address.driverName(),
                          m_address.engine() == DatabaseAddress::Engine::PostgreSQL
                              ? QStringLiteral("libqt6sql6-psql")
                              : QStringLiteral("libqt6sql6-sqlite"));
        return;
    }
    QSqlDatabase db = m_address.addConnection(m_connection);
    if (!db.open()) {
        m_error = QStringLiteral("cannot open %1: %2").arg(m_address.display(), db.lastError().text());
        return;
    }
    // Even with the connection open, the store counts as closed unless the schema reached
    // kSchemaVersion.
    m_open = prepareSchema();
}

MarkStore::~MarkStore()
{
    {
        // The inner scope ends this handle's life before removeDatabase runs, because Qt expects
        // no handle to a connection to be alive when the connection is removed.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Runs one statement; nullopt on failure. A PostgreSQL connection that went
// away (a server restart, an idle timeout on the way) is opened again and the
// statement run once more: every statement here may safely run twice.
std::optional<QSqlQuery> MarkStore::run(const QString &sql, const QVariantList &values) const
{
    // At most two passes. The first pass always runs. A second pass happens only on PostgreSQL,
    // after the connection was found dead and reopened. Every exit is one of the returns.
    for (int attempt = 0;; ++attempt) {
        // The connection is looked up by name on each pass, so the second pass uses the reopened
        // connection.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery q(db);
        bool ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &v : values)
                q.addBindValue(v);
            ok = q.exec();
        }
        if (ok) {
            // A success clears m_error, so error() always describes the latest statement.
            m_error.clear();
            return q;
        }
        m_error = q.lastError().text();
        // A failure on SQLite, or a second failure, is final.
        if (attempt > 0 || m_address.engine() != DatabaseAddress::Engine::PostgreSQL)
            return std::nullopt;
        // A connection that still answers means the statement itself failed.
        if (db.isOpen() && QSqlQuery(db).exec(QStringLiteral("SELECT 1")))
            return std::nullopt;
        // The dead session is closed before it is opened again; the next pass prepares the
        // statement anew on it.
        db.close();
        if (!db.open()) {
            m_error = QStringLiteral("lost %1 and cannot reach it again: %2")
                          .arg(m_address.display(), db.lastError().text());
            return std::nullopt;
        }
    }
}

// Runs on the open connection in one transaction. It reads the version, refuses a newer one,
// leaves an equal one as it is, and otherwise creates or upgrades the tables and records
// kSchemaVersion. step and the version read share q, so q.next() reads the SELECT that step just
// ran.
bool MarkStore::prepareSchema()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const bool pg = m_address.engine() == DatabaseAddress::Engine::PostgreSQL;
    const auto step = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        m_error = QStringLiteral("%1: %2").arg(m_address.display(), q.lastError().text());
        return false;
    };
    // Every failure after BEGIN goes through fail, which ends the transaction and, on PostgreSQL,
    // the advisory lock held with it. m_error keeps the reason from the step that failed, and fail
    // returns false for the caller to pass on.
    const auto fail = [&]() {
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // SQLite does not let the journal mode change inside a transaction, so WAL is set before
    // BEGIN.
    if (!pg && !step(QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    // Hosts starting together on one database make the tables once: the
    // first holds the database's lock until its tables are committed.
    if (!step(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return false;
    // BEGIN IMMEDIATE takes SQLite's write lock at once. On PostgreSQL a transaction-scoped
    // advisory lock does the same job, and COMMIT or ROLLBACK releases it.
    if (pg && !step(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock)))
        return fail();

    // The table list is read only after the lock is held, so a host that waited sees the tables
    // the first host committed.
    const QStringList tables = db.tables();
    int version = 0;
    if (tables.contains(QStringLiteral("schema_version"))) {
        if (!step(QStringLiteral("SELECT MAX(version) FROM schema_version")))
            return fail();
        // MAX over an empty table gives one NULL row, which toInt turns into 0, the same as having
        // no table at all.
        version = q.next() ? q.value(0).toInt() : 0;
    }
    if (version > kSchemaVersion) {
        m_error = QStringLiteral("%1 has schema version %2, newer than the %3 this lumora-catalog knows: "
                                 "run a newer lumora-catalog")
                      .arg(m_address.display())
                      .arg(version)
                      .arg(kSchemaVersion);
        return fail();
    }
    // Already current: COMMIT only ends the transaction and frees the lock. If COMMIT fails, fail
    // still rolls back.
    if (version == kSchemaVersion)
        return step(QStringLiteral("COMMIT")) || fail();

    // Version 0 with data tables present. On SQLite with no schema_version table, this is the
    // layout from before versions and is upgraded in place. On PostgreSQL, or with a
    // schema_version table that holds no row, the layout can't be told, so it is refused rather
    // than overwritten.
    if (tables.contains(QStringLiteral("marks")) || tables.contains(QStringLiteral("links"))) {
        // Files written before the schema had a version keep their records.
        if (pg || tables.contains(QStringLiteral("schema_version"))) {
            m_error = QStringLiteral("%1 holds marks or links tables of an unknown layout").arg(m_address.display());
            return fail();
        }
        if (!upgradeUnversionedFile())
            return fail();
    } else {
        // A fresh database gets all three tables in this one transaction, so other hosts see
        // either none of them or all of them.
        for (const QString &sql : createTables(m_address.engine())) {
            if (!step(sql))
                return fail();
        }
    }
    // The version row is written in the same transaction as the tables, so a stop before COMMIT
    // leaves neither behind.
    if (!step(QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(kSchemaVersion))
        || !step(QStringLiteral("COMMIT")))
        return fail();
    return true;
}

// The layout before versions: marks without a key, links unique on the
// whole address. Both are copied into the versioned tables.
bool MarkStore::upgradeUnversionedFile()
{
    // Runs inside prepareSchema's transaction, and only on SQLite. Any false return makes the
    // caller roll back, which leaves the old tables as they were.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery q(db);
    const auto step = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        m_error = QStringLiteral("%1: upgrading: %2").arg(m_address.display(), q.lastError().text());
        return false;
    };
    // The old tables are renamed first so that createTables can reuse the names marks and links.
    if (!step(QStringLiteral("ALTER TABLE marks RENAME TO marks_unversioned"))
        || !step(QStringLiteral("ALTER TABLE links RENAME TO links_unversioned")))
        return false;
    for (const QString &sql : createTables(m_address.engine())) {
        if (!step(sql))
            return false;
    }
    // Ids are copied as they are, so mark numbers and their order survive. Each old mark gets the
    // key unversioned- followed by its id, and this key is unique because the id was.
    if (!step(QStringLiteral("INSERT INTO marks (id, mark_key, kind, received, song_id, album_id, artist_id, title, body) "
                             "SELECT id, 'unversioned-' || id, kind, received, song_id, album_id, artist_id, title, body "
                             "FROM marks_unversioned"))
        || !step(QStringLiteral("SELECT code, full_url, created FROM links_unversioned")))
        return false;
    // Links are copied one row at a time because url_key comes from urlKey in C++, not from SQL.
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO links (code, url_key, full_url, created) VALUES (?, ?, ?, ?)"));
    while (q.next()) {
        insert.addBindValue(q.value(0));
        insert.addBindValue(urlKey(q.value(1).toString()));
        insert.addBindValue(q.value(1));
        insert.addBindValue(q.value(2));
        if (!insert.exec()) {
            m_error = QStringLiteral("%1: upgrading links: %2").arg(m_address.display(), insert.lastError().text());
            return false;
        }
    }
    // The old tables are dropped last, only after every copy has succeeded.
    return step(QStringLiteral("DROP TABLE marks_unversioned")) && step(QStringLiteral("DROP TABLE links_unversioned"));
}

bool MarkStore::addMark(const Mark &mark)
{
    const bool pg = m_address.engine() == DatabaseAddress::Engine::PostgreSQL;
    const QString columns = QStringLiteral(
        "marks (mark_key, kind, received, song_id, album_id, artist_id, title, body) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    // An empty key gets a fresh UUID, so marks without a key never clash. A repeated key is
    // skipped by ON CONFLICT DO NOTHING or INSERT OR IGNORE, and still returns true, since only a
    // failed statement gives false. received is stored as UTC text with milliseconds.
    return run(pg ? QStringLiteral("INSERT INTO ") + columns + QStringLiteral(" ON CONFLICT DO NOTHING")
           : QStringLiteral("INSERT OR IGNORE INTO ") + columns,
        { mark.key.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : mark.key, mark.kind,
            mark.received.toUTC().toString(Qt::ISODateWithMs), orNull(mark.songId), orNull(mark.albumId),
            orNull(mark.artistId), orNull(mark.title), mark.body })
        .has_value();
}

QList<QPair<QString, qint64>> MarkStore::countsByKind() const
{
    QList<QPair<QString, qint64>> out;
    // A failed query gives an empty list, just as no marks would. error() tells the two cases
    // apart.
    std::optional<QSqlQuery> q = run(QStringLiteral("SELECT kind, COUNT(*) FROM marks GROUP BY kind ORDER BY kind"));
    while (q && q->next())
        out.append({ q->value(0).toString(), q->value(1).toLongLong() });
    return out;
}

QList<MarkStore::Mark> MarkStore::lastMarks(int count) const
{
    QList<Mark> out;
    // Reads the newest count rows by id and prepends each one, so the list comes back oldest
    // first. For example, ids 1 to 10 with count 3 are read as 10, 9, 8 and returned as 8, 9, 10.
    std::optional<QSqlQuery> found
        = run(QStringLiteral("SELECT id, mark_key, kind, received, song_id, album_id, artist_id, title, body FROM marks "
                             "ORDER BY id DESC LIMIT ?"),
            { count });
    if (!found)
        return out;
    QSqlQuery &q = *found;
    while (q.next()) {
        Mark m;
        m.id = q.value(0).toLongLong();
        m.key = q.value(1).toString();
        m.kind = q.value(2).toString();
        // Parsed with the same ISODateWithMs form that addMark writes.
        m.received = QDateTime::fromString(q.value(3).toString(), Qt::ISODateWithMs);
        m.songId = optInt(q.value(4));
        m.albumId = optInt(q.value(5));
        m.artistId = optInt(q.value(6));
        // A NULL title stays nullopt; body is NOT NULL and needs no such check.
        if (!q.value(7).isNull())
            m.title = q.value(7).toString();
        m.body = q.value(8).toString();
        out.prepend(m);
    }
    return out;
}

std::optional<QString> MarkStore::codeOf(const QString &key, bool *ok) const
{
    // ok tells a failed query apart from a missing row. nullopt with ok true means the address has
    // no code yet. The caller must pass a valid pointer.
    std::optional<QSqlQuery> q = run(QStringLiteral("SELECT code FROM links WHERE url_key = ?"), { key });
    *ok = q.has_value();
    if (q && q->next())
        return q->value(0).toString();
    return std::nullopt;
}

// Hosts sharing a database agree without talking: the address and the code
// are each unique, an insert that meets either stores nothing, and the row
// that is there then is the answer. Only a taken code makes a new attempt.
QString MarkStore::shortCodeFor(const QString &fullUrl)
{
    const QString key = urlKey(fullUrl);
    bool ok = false;
    // The fast path: an address seen before returns here with no insert.
    if (const std::optional<QString> known = codeOf(key, &ok))
        return *known;
    if (!ok)
        return QString();
    const bool pg = m_address.engine() == DatabaseAddress::Engine::PostgreSQL;
    const QString insert = pg
        ? QStringLiteral("INSERT INTO links (code, url_key, full_url, created) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING")
        : QStringLiteral("INSERT OR IGNORE INTO links (code, url_key, full_url, created) VALUES (?, ?, ?, ?)");
    // Two hosts at once: both miss in codeOf. Host A inserts code x and stores one row. Host B's
    // insert with code y meets A's url_key, stores nothing, and codeOf returns x. If y had instead
    // been taken by another address, codeOf finds nothing and the loop tries a new code.
    for (int attempt = 0; attempt < kCodeAttempts; ++attempt) {
        const QString code = m_codeMaker();
        const std::optional<QSqlQuery> q
            = run(insert, { code, key, fullUrl, QDateTime::currentDateTimeUtc().toString(Qt::ISODate) });
        if (!q)
            return QString();
        // One affected row means this insert stored the row. Zero means a unique key was already
        // taken.
        if (q->numRowsAffected() == 1)
            return code;
        if (const std::optional<QString> winner = codeOf(key, &ok))
            return *winner;
        if (!ok)
            return QString();
    }
    // Reached only when every one of the kCodeAttempts codes clashed with other addresses.
    m_error = QStringLiteral("no free short code after %1 attempts").arg(kCodeAttempts);
    return QString();
}

std::optional<QString> MarkStore::fullUrlFor(const QString &code) const
{
    // nullopt for an unknown code and for a failed query alike; error() tells the two apart.
    std::optional<QSqlQuery> q = run(QStringLiteral("SELECT full_url FROM links WHERE code = ?"), { code });
    if (q && q->next())
        return q->value(0).toString();
    return std::nullopt;
}
