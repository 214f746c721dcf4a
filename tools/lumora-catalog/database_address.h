#pragma once

#include <QString>

#include <optional>

class QSqlDatabase;

// Where the host keeps marks and short links: an SQLite file of its own, or
// a PostgreSQL database that several hosts share, named by a connection URL
//   postgresql://[user[:password]@][host][:port]/dbname[?name=value&...]
// where `host=/socket/folder` in the query reaches a server over its Unix
// socket. The password is kept for connecting only: display() leaves it out.
class DatabaseAddress
{
public:
    enum class Engine { SQLite, PostgreSQL };

    static DatabaseAddress sqliteFile(const QString &path);
    // nullopt with *error set when the URL is not one this host can use.
    static std::optional<DatabaseAddress> fromUrl(const QString &url, QString *error);

    Engine engine() const { return m_engine; }
    QString driverName() const;
    QString host() const { return m_host; } // a name, an address or a socket folder
    int port() const { return m_port; } // -1: the driver's default
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString databaseName() const { return m_name; } // the file, for SQLite
    QString connectOptions() const { return m_options; } // "name=value;..." as QPSQL takes them

    // The same server and settings, another database on it.
    DatabaseAddress withDatabaseName(const QString &name) const
    {
        DatabaseAddress a = *this;
        a.m_name = name;
        return a;
    }

    // Adds a connection of this address under connectionName, not yet open.
    QSqlDatabase addConnection(const QString &connectionName) const;
    // For logs and error messages: never the password.
    QString display() const;

private:
    Engine m_engine = Engine::SQLite;
    QString m_host;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_name;
    QString m_options;
};
