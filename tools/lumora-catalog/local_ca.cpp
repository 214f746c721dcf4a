#include "local_ca.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSslCertificate>
#include <QTemporaryDir>

namespace {
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString namesText(QStringList names)
{
    names.sort();
    names.removeDuplicates();
    return names.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
} // namespace

LocalCa::LocalCa(QString stateDir)
    : m_dir(std::move(stateDir))
{ }

QString LocalCa::caCertificatePath() const { return m_dir + QStringLiteral("/tls/ca.pem"); }
QString LocalCa::caKeyPath() const { return m_dir + QStringLiteral("/tls/ca.key"); }
QString LocalCa::serverCertificatePath() const { return m_dir + QStringLiteral("/tls/server.pem"); }
QString LocalCa::serverKeyPath() const { return m_dir + QStringLiteral("/tls/server.key"); }

bool LocalCa::run(const QStringList &args)
{
    QProcess openssl;
    openssl.setProgram(QStringLiteral("openssl"));
    openssl.setArguments(args);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start();
    if (!openssl.waitForStarted(10000)) {
        m_error = QStringLiteral("cannot run openssl: %1").arg(openssl.errorString());
        return false;
    }
    openssl.waitForFinished(60000);
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(args.value(0), QString::fromLocal8Bit(openssl.readAll()).trimmed());
        return false;
    }
    return true;
}

bool LocalCa::ensure(const QStringList &hostNames)
{
    QDir dir(m_dir + QStringLiteral("/tls"));
    if (!dir.mkpath(QStringLiteral("."))) {
        m_error = QStringLiteral("cannot make %1").arg(dir.path());
        return false;
    }
    // The keys are born inside a folder only the owner can enter.
    QFile::setPermissions(dir.path(), kOwnerOnly | QFileDevice::ExeOwner);

    if (!QFile::exists(caCertificatePath()) || !QFile::exists(caKeyPath())) {
        if (!makeCa())
            return false;
        QFile::remove(serverCertificatePath());
    }
    QFile::setPermissions(caKeyPath(), kOwnerOnly);

    QFile names(m_dir + QStringLiteral("/tls/server-names.txt"));
    const QString wanted = namesText(hostNames);
    bool current = QFile::exists(serverCertificatePath()) && QFile::exists(serverKeyPath())
        && names.open(QIODevice::ReadOnly) && QString::fromUtf8(names.readAll()) == wanted;
    names.close();
    if (current) {
        // Issue again well before the end of its validity.
        const auto certs = QSslCertificate::fromPath(serverCertificatePath());
        current = !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(30);
    }
    if (current)
        return true;
    if (!makeServerCertificate(hostNames))
        return false;
    QSaveFile out(names.fileName());
    if (!out.open(QIODevice::WriteOnly) || out.write(wanted.toUtf8()) < 0 || !out.commit()) {
        m_error = QStringLiteral("cannot write %1").arg(names.fileName());
        return false;
    }
    return true;
}

bool LocalCa::makeCa()
{
    const QString subject = QStringLiteral("/O=Lumora local catalogue host/CN=Lumora local CA %1")
                                .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    const bool ok = run({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-sha256"), QStringLiteral("-days"),
        QStringLiteral("3650"), QStringLiteral("-subj"), subject, QStringLiteral("-keyout"), caKeyPath(),
        QStringLiteral("-out"), caCertificatePath(), QStringLiteral("-addext"),
        QStringLiteral("basicConstraints=critical,CA:TRUE,pathlen:0"), QStringLiteral("-addext"),
        QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"), QStringLiteral("-addext"),
        QStringLiteral("nameConstraints=critical,permitted;DNS:localhost,"
                       "permitted;IP:127.0.0.0/255.0.0.0,"
                       "permitted;IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF") });
    QFile::setPermissions(caKeyPath(), kOwnerOnly);
    return ok;
}

bool LocalCa::makeServerCertificate(const QStringList &hostNames)
{
    QTemporaryDir work;
    if (!work.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QStringList san;
    for (const QString &name : hostNames)
        san << QStringLiteral("DNS:") + name;
    san << QStringLiteral("IP:127.0.0.1") << QStringLiteral("IP:::1");
    const QString extPath = work.filePath(QStringLiteral("server.ext"));
    QFile ext(extPath);
    if (!ext.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write %1").arg(extPath);
        return false;
    }
    ext.write(("subjectAltName=" + san.join(QLatin1Char(',')) + "\nbasicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
                  .toUtf8());
    ext.close();

    const QString csr = work.filePath(QStringLiteral("server.csr"));
    const QString key = work.filePath(QStringLiteral("server.key"));
    const QString cert = work.filePath(QStringLiteral("server.pem"));
    if (!run({ QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
            QStringLiteral("-subj"), QStringLiteral("/CN=lumora.localhost"), QStringLiteral("-keyout"), key,
            QStringLiteral("-out"), csr }))
        return false;
    if (!run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-sha256"), QStringLiteral("-in"), csr,
            QStringLiteral("-CA"), caCertificatePath(), QStringLiteral("-CAkey"), caKeyPath(),
            QStringLiteral("-set_serial"),
            QStringLiteral("0x%1").arg(QDateTime::currentMSecsSinceEpoch(), 0, 16),
            QStringLiteral("-days"), QStringLiteral("825"), QStringLiteral("-extfile"), extPath,
            QStringLiteral("-out"), cert }))
        return false;
    // Replace both files only once both exist.
    QFile::remove(serverKeyPath());
    QFile::remove(serverCertificatePath());
    if (!QFile::copy(key, serverKeyPath()) || !QFile::copy(cert, serverCertificatePath())) {
        m_error = QStringLiteral("cannot store the server certificate in %1").arg(m_dir);
        return false;
    }
    QFile::setPermissions(serverKeyPath(), kOwnerOnly);
    return true;
}
