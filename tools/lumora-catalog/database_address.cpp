#include "database_address.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Connection settings passed through to the server's client library. QPSQL
// joins them into one connection string without quoting, so a value is
// limited to characters that cannot start another setting.
const char *const kPassedOptions[] = { "sslmode", "sslrootcert", "sslcert", "sslkey", "sslcrl", "connect_timeout",
    "application_name", "target_session_attrs", "keepalives", "keepalives_idle" };

// Exact, case-sensitive match against the passthrough list; fromUrl rejects any other query name
// that is not host, user, password or port.
bool isPassedOption(const QString &name)
{
    for (const char *o : kPassedOptions) {
        if (name == QLatin1String(o))
            return true;
    }
    return false;
}

} // namespace

DatabaseAddress DatabaseAddress::sqliteFile(const QString &path)
{
    DatabaseAddress a;
    a.m_engine = Engine::SQLite;
    a.m_name = path;
    return a;
}

std::optional<DatabaseAddress> DatabaseAddress::fromUrl(const QString &text, QString *error)
{
    // Every failure goes through here so the caller gets one message; error may be null when the
    // caller only needs the result.
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // StrictMode reports badly formed input as invalid instead of correcting it.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return fail(QStringLiteral("not a database URL: %1").arg(url.errorString()));
    if (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))
        return fail(QStringLiteral("the database URL must start with postgresql://"));
    if (url.hasFragment())
        return fail(QStringLiteral("a database URL has no #fragment"));

    DatabaseAddress a;
    a.m_engine = Engine::PostgreSQL;
    a.m_host = url.host(QUrl::FullyDecoded);
    a.m_port = url.port(-1);
    a.m_user = url.userName(QUrl::FullyDecoded);
    a.m_password = url.password(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    a.m_name = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    if (a.m_name.isEmpty() || a.m_name.contains(QLatin1Char('/')))
        return fail(QStringLiteral("the database URL names no database (postgresql://host/DBNAME)"));

    QStringList options;
    bool timeoutGiven = false;
    // Only letters, digits and _./:+@,- are allowed, so no space, quote, semicolon or equals sign
    // can reach the joined option string.
    static const QRegularExpression plainValue(QStringLiteral("^[A-Za-z0-9_./:+@,-]+$"));
    for (const auto &[name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        QString *field = name == QLatin1String("host") ? &a.m_host
            : name == QLatin1String("user")            ? &a.m_user
            : name == QLatin1String("password")        ? &a.m_password
                                                       : nullptr;
        if (field) {
            if (!field->isEmpty())
                return fail(QStringLiteral("the database URL gives its %1 twice").arg(name));
            *field = value;
        } else if (name == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            // Port 0, port 70000, a non-number, or a second port after one in the authority all
            // fail.
            if (!ok || port < 1 || port > 65535 || a.m_port != -1)
                return fail(QStringLiteral("the database URL's port must be given once, as a number from 1 to 65535"));
            a.m_port = port;
        } else if (isPassedOption(name)) {
            if (!plainValue.match(value).hasMatch())
                return fail(QStringLiteral("the database URL's %1 has characters it cannot carry").arg(name));
            options << name + QLatin1Char('=') + value;
            timeoutGiven = timeoutGiven || name == QLatin1String("connect_timeout");
        } else {
            return fail(QStringLiteral("the database URL has a setting this host does not take: %1").arg(name));
        }
    }
    // An unreachable server fails the start instead of hanging it.
    if (!timeoutGiven)
        options << QStringLiteral("connect_timeout=10");
    // Example: ?sslmode=require gives sslmode=require;connect_timeout=10.
    a.m_options = options.join(QLatin1Char(';'));
    return a;
}

QString DatabaseAddress::driverName() const
{
    return m_engine == Engine::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}

QSqlDatabase DatabaseAddress::addConnection(const QString &connectionName) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), connectionName);
    db.setDatabaseName(m_name);
    if (m_engine == Engine::PostgreSQL) {
        db.setHostName(m_host);
        db.setPort(m_port);
        db.setUserName(m_user);
        db.setPassword(m_password);
        db.setConnectOptions(m_options);
    }
    return db;
}

QString DatabaseAddress::display() const
{
    if (m_engine == Engine::SQLite)
        return m_name;
    // A host starting with / is a socket folder, which a URL authority cannot hold, so it goes
    // back into the query.
    const bool socket = m_host.startsWith(QLatin1Char('/'));
    QString shown = QStringLiteral("postgresql://");
    if (!m_user.isEmpty())
        shown += QString::fromLatin1(QUrl::toPercentEncoding(m_user)) + QLatin1Char('@');
    if (!socket)
        shown += m_host.contains(QLatin1Char(':')) ? QLatin1Char('[') + m_host + QLatin1Char(']') : m_host;
    if (m_port != -1)
        shown += QLatin1Char(':') + QString::number(m_port);
    shown += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(m_name));
    if (socket)
        shown += QStringLiteral("?host=") + m_host;
    return shown;
}
