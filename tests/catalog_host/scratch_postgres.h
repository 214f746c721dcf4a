#pragma once

// A database of its own on the PostgreSQL server LUMORA_TEST_POSTGRES names
// (a connection URL; scripts/test.sh starts a throwaway server and sets it),
// made for one suite and dropped after it, so suites can run side by side.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include "database_address.h"

class ScratchPostgres
{
public:
    static constexpr const char *kVariable = "LUMORA_TEST_POSTGRES";
    static constexpr const char *kSkip
        = "PostgreSQL rows need LUMORA_TEST_POSTGRES, a connection URL (scripts/test.sh starts a throwaway server)";

    explicit ScratchPostgres(const QString &suite)
    {
        const QString given = qEnvironmentVariable(kVariable);
        if (given.isEmpty())
            return;
        const std::optional<DatabaseAddress> server = DatabaseAddress::fromUrl(given, &m_error);
        if (!server)
            return;
        m_name = QStringLiteral("%1_%2").arg(suite).arg(QCoreApplication::applicationPid());
        // A name made here from a constant and a number, never from input.
        if (!adminStatement(*server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name))
            || !adminStatement(*server, QStringLiteral("CREATE DATABASE %1").arg(m_name)))
            return;
        m_address = server->withDatabaseName(m_name);
        m_server = server;
    }
    ~ScratchPostgres()
    {
        if (m_server)
            adminStatement(*m_server, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    ScratchPostgres(const ScratchPostgres &) = delete;
    ScratchPostgres &operator=(const ScratchPostgres &) = delete;

    static bool wanted() { return !qEnvironmentVariableIsEmpty(kVariable); }
    // nullopt when no server was named or the database could not be made.
    std::optional<DatabaseAddress> address() const { return m_address; }
    QString error() const { return m_error; }

    // Drops the store's tables: the next store starts from an empty database.
    bool wipe()
    {
        return m_address
            && runOn(*m_address, { QStringLiteral("DROP TABLE IF EXISTS marks, links, schema_version") });
    }

    // Runs statements on a short-lived connection of its own.
    bool runOn(const DatabaseAddress &address, const QStringList &statements)
    {
        const QString name = QStringLiteral("scratch-postgres-admin");
        bool ok = true;
        {
            QSqlDatabase db = address.addConnection(name);
            ok = db.open();
            if (!ok)
                m_error = db.lastError().text();
            QSqlQuery q(db);
            // Quiet "does not exist, skipping" notices.
            if (ok)
                q.exec(QStringLiteral("SET client_min_messages = warning"));
            for (const QString &sql : statements) {
                if (!ok)
                    break;
                ok = q.exec(sql);
                if (!ok)
                    m_error = q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        return ok;
    }

private:
    bool adminStatement(const DatabaseAddress &server, const QString &sql) { return runOn(server, { sql }); }

    QString m_name;
    std::optional<DatabaseAddress> m_server;
    std::optional<DatabaseAddress> m_address;
    QString m_error;
};
