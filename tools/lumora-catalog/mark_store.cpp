#include "mark_store.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QVariant orNull(const std::optional<qint64> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong)); }
QVariant orNull(const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::QString)); }

std::optional<qint64> optInt(const QVariant &v)
{
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toLongLong());
}
} // namespace

MarkStore::MarkStore(const QString &path, const QString &connectionName)
    : m_connection(connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        m_error = db.lastError().text();
        return;
    }
    QSqlQuery q(db);
    const char *schema[] = {
        "PRAGMA journal_mode=WAL",
        "CREATE TABLE IF NOT EXISTS marks (id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
        "received TEXT NOT NULL, song_id INTEGER, album_id INTEGER, artist_id INTEGER, title TEXT, body TEXT NOT NULL)",
        "CREATE TABLE IF NOT EXISTS links (code TEXT PRIMARY KEY, full_url TEXT NOT NULL UNIQUE, created TEXT NOT NULL)",
    };
    for (const char *sql : schema) {
        if (!q.exec(QString::fromLatin1(sql))) {
            m_error = q.lastError().text();
            return;
        }
    }
    m_open = true;
}

MarkStore::~MarkStore()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

bool MarkStore::addMark(const Mark &mark)
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO marks (kind, received, song_id, album_id, artist_id, title, body) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?)"));
    q.addBindValue(mark.kind);
    q.addBindValue(mark.received.toUTC().toString(Qt::ISODateWithMs));
    q.addBindValue(orNull(mark.songId));
    q.addBindValue(orNull(mark.albumId));
    q.addBindValue(orNull(mark.artistId));
    q.addBindValue(orNull(mark.title));
    q.addBindValue(mark.body);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return false;
    }
    return true;
}

QList<QPair<QString, qint64>> MarkStore::countsByKind() const
{
    QList<QPair<QString, qint64>> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    if (!q.exec(QStringLiteral("SELECT kind, COUNT(*) FROM marks GROUP BY kind ORDER BY kind")))
        return out;
    while (q.next())
        out.append({ q.value(0).toString(), q.value(1).toLongLong() });
    return out;
}

QList<MarkStore::Mark> MarkStore::lastMarks(int count) const
{
    QList<Mark> out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT id, kind, received, song_id, album_id, artist_id, title, body FROM marks "
                             "ORDER BY id DESC LIMIT ?"));
    q.addBindValue(count);
    if (!q.exec())
        return out;
    while (q.next()) {
        Mark m;
        m.id = q.value(0).toLongLong();
        m.kind = q.value(1).toString();
        m.received = QDateTime::fromString(q.value(2).toString(), Qt::ISODateWithMs);
        m.songId = optInt(q.value(3));
        m.albumId = optInt(q.value(4));
        m.artistId = optInt(q.value(5));
        if (!q.value(6).isNull())
            m.title = q.value(6).toString();
        m.body = q.value(7).toString();
        out.prepend(m);
    }
    return out;
}

QString MarkStore::shortCodeFor(const QString &fullUrl)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery find(db);
    find.prepare(QStringLiteral("SELECT code FROM links WHERE full_url = ?"));
    find.addBindValue(fullUrl);
    if (find.exec() && find.next())
        return find.value(0).toString();

    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (int attempt = 0; attempt < 16; ++attempt) {
        QString code;
        for (int i = 0; i < 7; ++i)
            code += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO links (code, full_url, created) VALUES (?, ?, ?)"));
        insert.addBindValue(code);
        insert.addBindValue(fullUrl);
        insert.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        if (insert.exec())
            return code;
        m_error = insert.lastError().text();
    }
    return QString();
}

std::optional<QString> MarkStore::fullUrlFor(const QString &code) const
{
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT full_url FROM links WHERE code = ?"));
    q.addBindValue(code);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return std::nullopt;
}
