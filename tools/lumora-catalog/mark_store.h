#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

#include "database_address.h"

// The host's own records: the usage marks the count service received and
// the short links it handed out, in an SQLite file in the state folder or in
// a PostgreSQL database that several hosts share. Agreement between hosts
// comes from the database's unique keys, never from a lock in the host. Every
// statement binds its values; nothing from a request is ever spliced into
// SQL text. A store is used on the thread that made it.
class MarkStore
{
public:
    // The layout this build writes; a database with a newer one is refused.
    static constexpr int kSchemaVersion = 1;

    struct Mark
    {
        qint64 id = 0;
        // Made once per received mark (empty: made on adding). A mark sent
        // again with the same key, as after a lost connection, is kept once.
        QString key;
        QString kind; // "app-opened", "song-played", ...
        QDateTime received;
        std::optional<qint64> songId;
        std::optional<qint64> albumId;
        std::optional<qint64> artistId;
        std::optional<QString> title;
        QString body;
    };

    // connectionName keeps several stores in one process apart (tests).
    explicit MarkStore(const DatabaseAddress &address, const QString &connectionName = QStringLiteral("lumora-catalog"));
    explicit MarkStore(const QString &sqlitePath, const QString &connectionName = QStringLiteral("lumora-catalog"))
        : MarkStore(DatabaseAddress::sqliteFile(sqlitePath), connectionName)
    { }
    ~MarkStore();
    MarkStore(const MarkStore &) = delete;
    MarkStore &operator=(const MarkStore &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    bool addMark(const Mark &mark);
    QList<QPair<QString, qint64>> countsByKind() const;
    QList<Mark> lastMarks(int count) const;

    // The code already given to this address, or a new one; empty on failure.
    QString shortCodeFor(const QString &fullUrl);
    std::optional<QString> fullUrlFor(const QString &code) const;

    // Where new codes come from (tests force collisions with it).
    void setCodeMaker(std::function<QString()> maker) { m_codeMaker = std::move(maker); }

private:
    bool prepareSchema();
    bool upgradeUnversionedFile();
    std::optional<QSqlQuery> run(const QString &sql, const QVariantList &values = {}) const;
    std::optional<QString> codeOf(const QString &urlKey, bool *ok) const;

    DatabaseAddress m_address;
    QString m_connection;
    bool m_open = false;
    mutable QString m_error;
    std::function<QString()> m_codeMaker;
};
