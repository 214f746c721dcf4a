/*
 * Keeps a certificate authority and a server certificate signed by it in the tls folder of a state
 * directory, making each with the openssl program only when it is missing, unsound or out of date.
 * ensure() takes a lock file, then ensureLocked() checks the CA pair, then the server pair against
 * the wanted host names, its expiry, its key and its issuer, and remakes whatever fails. Each make
 * writes into a temporary folder inside tls and renames the results into place. Every openssl call
 * goes through run(), which sets m_error and m_ranToExit, and the Check results tell a definite no
 * apart from a run that gave no answer.
 */
#include "local_ca.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSaveFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <cstdio>

#include "private_folder.h"

namespace {
// Read and write for the owner only; used on keys, and with ExeOwner added on the tls folder so
// the owner can still enter it.
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Whoever holds the lock runs a handful of openssl commands, each with its
// own deadline; waiting this long means something else is wrong.
constexpr int kLockWaitMs = 5 * 60 * 1000;

// Takes the list by value so it can be sorted and deduplicated, which makes the text independent
// of order and repeats: {"b","a","b"} gives "a\nb\n". ensureLocked() compares this text with
// server-names.txt to tell whether the host names changed.
QString namesText(QStringList names)
{
    names.sort();
    names.removeDuplicates();
    return names.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Gives an empty array when the file cannot be opened, which ensureLocked() treats the same as an
// empty file.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

LocalCa::LocalCa(QString stateDir)
    : m_dir(std::move(stateDir))
{ }

void LocalCa::setOpenssl(QString program, std::chrono::milliseconds timeout)
{
    m_openssl = std::move(program);
    m_timeout = timeout;
}

QString LocalCa::caCertificatePath() const { return m_dir + QStringLiteral("/tls/ca.pem"); }
QString LocalCa::caKeyPath() const { return m_dir + QStringLiteral("/tls/ca.key"); }
QString LocalCa::serverCertificatePath() const { return m_dir + QStringLiteral("/tls/server.pem"); }
QString LocalCa::serverKeyPath() const { return m_dir + QStringLiteral("/tls/server.key"); }

// Waits at most m_timeout for the start and again for the finish, so one run can take up to twice
// the timeout. m_ranToExit is cleared first so every path before a normal exit leaves it false;
// callers read it to tell "openssl answered no" (nonzero exit, m_ranToExit true) from "openssl
// gave no answer". Standard output reaches output only on success.
bool LocalCa::run(const QStringList &args, QByteArray *output)
{
    m_ranToExit = false;
    QProcess openssl;
    openssl.setProgram(m_openssl);
    openssl.setArguments(args);
    const int timeout = int(m_timeout.count());
    openssl.start();
    if (!openssl.waitForStarted(timeout)) {
        m_error = QStringLiteral("cannot run openssl: %1").arg(openssl.errorString());
        return false;
    }
    // waitForFinished also returns false for a process that has already ended, so the state check
    // keeps a finished process from being killed and reported as timed out.
    if (!openssl.waitForFinished(timeout) && openssl.state() != QProcess::NotRunning) {
        openssl.kill();
        // Gives the killed process up to five seconds to be reaped before the QProcess goes out of
        // scope.
        openssl.waitForFinished(5000);
        m_error = QStringLiteral("openssl %1 did not finish within %2 s and was stopped")
                      .arg(args.value(0), QString::number(double(timeout) / 1000.0));
        return false;
    }
    // A crash leaves m_ranToExit false, so checks built on this run report Unknown rather than No.
    m_ranToExit = openssl.exitStatus() == QProcess::NormalExit;
    if (!m_ranToExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2")
                      .arg(args.value(0), QString::fromLocal8Bit(openssl.readAllStandardError()).trimmed());
        return false;
    }
    if (output)
        *output = openssl.readAllStandardOutput();
    return true;
}

// Clears the stored PEMs first, so a failed call never leaves the pair of an earlier call
// readable.
bool LocalCa::ensure(const QStringList &hostNames)
{
    m_serverCertificatePem.clear();
    m_serverKeyPem.clear();
    const QString tls = m_dir + QStringLiteral("/tls");
    if (!makePrivateFolder(m_dir) || !makePrivateFolder(tls)) {
        m_error = QStringLiteral("cannot make %1").arg(tls);
        return false;
    }
    // The keys live in a folder only the owner can enter, whoever made it.
    QFile::setPermissions(tls, kOwnerOnly | QFileDevice::ExeOwner);

    QLockFile lock(tls + QStringLiteral("/certificates.lock"));
    // Not stale by age: the holder's commands all have deadlines. A lock
    // left by a process that died is still taken over.
    lock.setStaleLockTime(0);
    // Waits up to five minutes; LockFailedError means another holder kept the lock all that time,
    // any other error means the lock file itself could not be made.
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = lock.error() == QLockFile::LockFailedError
            ? QStringLiteral("another process has been making the certificates in %1 for too long").arg(tls)
            : QStringLiteral("cannot lock %1").arg(tls);
        return false;
    }
    // The lock is released when it goes out of scope on return, after ensureLocked() has read the
    // PEMs.
    return ensureLocked(hostNames);
}

// Expects the lock to be held. A CA that is missing or whose key does not match is made again, and
// then the server certificate is remade whatever its state, since it was signed by the old CA. An
// Unknown check returns false with m_error from run(), touching no files.
bool LocalCa::ensureLocked(const QStringList &hostNames)
{
    bool serverStale = false;
    const bool caPresent = QFile::exists(caCertificatePath()) && QFile::exists(caKeyPath());
    const Check caSound = caPresent ? pairMatches(caCertificatePath(), caKeyPath()) : Check::No;
    if (caSound == Check::Unknown)
        return false;
    if (caSound == Check::No) {
        if (caPresent)
            qWarning().noquote() << "lumora-catalog: the CA certificate and key in" << m_dir
                                 << "do not belong together; making a new CA (trust it again)";
        if (!makeCa())
            return false;
        serverStale = true;
    }
    // Reapplied on every call, so a CA key whose mode was widened is narrowed again.
    QFile::setPermissions(caKeyPath(), kOwnerOnly);

    QFile names(m_dir + QStringLiteral("/tls/server-names.txt"));
    const QString wanted = namesText(hostNames);
    // The server pair counts as current only if no new CA was made, both files exist and the
    // recorded names equal wanted exactly; a missing or unreadable names file counts as changed.
    bool current = !serverStale && QFile::exists(serverCertificatePath()) && QFile::exists(serverKeyPath())
        && names.open(QIODevice::ReadOnly) && QString::fromUtf8(names.readAll()) == wanted;
    names.close();
    if (current) {
        // Issue again well before the end of its validity.
        const auto certs = QSslCertificate::fromPath(serverCertificatePath());
        // Example: a certificate expiring 20 days from now fails this test and is reissued; one
        // issued for 825 days passes it for about 795 days.
        current = !certs.isEmpty() && certs.first().expiryDate() > QDateTime::currentDateTimeUtc().addDays(30);
    }
    if (current) {
        const Check pair = pairMatches(serverCertificatePath(), serverKeyPath());
        // The issuer is checked only when the pair matches; a No or Unknown from pairMatches
        // passes straight through.
        const Check issued = pair == Check::Yes ? issuedByCa(serverCertificatePath()) : pair;
        if (issued == Check::Unknown)
            return false;
        current = issued == Check::Yes;
    }
    if (!current) {
        if (!makeServerCertificate(hostNames))
            return false;
        // The names file is written only after the new certificate is in place; if writing it
        // fails, the next call finds the names differ and issues again.
        QSaveFile out(names.fileName());
        if (!out.open(QIODevice::WriteOnly) || out.write(wanted.toUtf8()) < 0 || !out.commit()) {
            m_error = QStringLiteral("cannot write %1").arg(names.fileName());
            return false;
        }
    }
    // Read while the lock is still held, so another process cannot replace the files between the
    // checks and the read.
    m_serverCertificatePem = readAll(serverCertificatePath());
    m_serverKeyPem = readAll(serverKeyPath());
    if (m_serverCertificatePem.isEmpty() || m_serverKeyPem.isEmpty()) {
        m_error = QStringLiteral("cannot read the server certificate in %1").arg(m_dir);
        return false;
    }
    return true;
}

// Compares the public key openssl extracts from the certificate with the one it derives from the
// private key, as trimmed PEM text; two empty outputs do not count as a match.
LocalCa::Check LocalCa::pairMatches(const QString &certificatePath, const QString &keyPath)
{
    QByteArray fromCertificate, fromKey;
    const QStringList certificateArgs { QStringLiteral("x509"), QStringLiteral("-in"), certificatePath,
        QStringLiteral("-noout"), QStringLiteral("-pubkey") };
    const QStringList keyArgs { QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout") };
    // If the certificate run fails, the key run is skipped, so m_ranToExit then reflects the
    // certificate run.
    if (!run(certificateArgs, &fromCertificate) || !run(keyArgs, &fromKey)) {
        if (!m_ranToExit)
            return Check::Unknown;
        // An unreadable file counts as not matching: the pair is made again.
        m_error.clear();
        return Check::No;
    }
    fromCertificate = fromCertificate.trimmed();
    return !fromCertificate.isEmpty() && fromCertificate == fromKey.trimmed() ? Check::Yes : Check::No;
}

// openssl verify exits nonzero when the certificate does not chain to the CA file, which becomes
// No; a run that did not end by itself becomes Unknown.
LocalCa::Check LocalCa::issuedByCa(const QString &certificatePath)
{
    if (run({ QStringLiteral("verify"), QStringLiteral("-CAfile"), caCertificatePath(), certificatePath }))
        return Check::Yes;
    if (!m_ranToExit)
        return Check::Unknown;
    m_error.clear();
    return Check::No;
}

bool LocalCa::moveIntoPlace(
    const QString &key, const QString &certificate, const QString &keyPath, const QString &certificatePath)
{
    // Narrowed before the rename, so the key never sits at its final path with wider permissions.
    QFile::setPermissions(key, kOwnerOnly);
    // rename() replaces a file in one step. The key goes first: a stop in
    // between leaves a pair that does not match, which the next start makes
    // again.
    if (std::rename(QFile::encodeName(key).constData(), QFile::encodeName(keyPath).constData()) != 0
        || std::rename(QFile::encodeName(certificate).constData(), QFile::encodeName(certificatePath).constData())
            != 0) {
        m_error = QStringLiteral("cannot store %1").arg(certificatePath);
        return false;
    }
    return true;
}

// Makes a self-signed RSA 2048 CA valid for 3650 days whose name constraints permit only localhost
// names and the loopback addresses 127/8 and ::1. The subject carries the UTC time to the second,
// so each new CA gets a distinct name.
bool LocalCa::makeCa()
{
    // Made beside its place, so the move into it is a rename.
    QTemporaryDir work(m_dir + QStringLiteral("/tls/.new-XXXXXX"));
    if (!work.isValid()) {
        m_error = QStringLiteral("cannot make a folder in %1/tls").arg(m_dir);
        return false;
    }
    const QString key = work.filePath(QStringLiteral("ca.key"));
    const QString cert = work.filePath(QStringLiteral("ca.pem"));
    const QString subject = QStringLiteral("/O=Lumora local catalogue host/CN=Lumora local CA %1")
                                .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")));
    if (!run({ QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
            QStringLiteral("-nodes"), QStringLiteral("-sha256"), QStringLiteral("-days"), QStringLiteral("3650"),
            QStringLiteral("-subj"), subject, QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
            QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE,pathlen:0"),
            QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign"),
            QStringLiteral("-addext"),
            QStringLiteral("nameConstraints=critical,permitted;DNS:localhost,"
                           "permitted;IP:127.0.0.0/255.0.0.0,"
                           "permitted;IP:0:0:0:0:0:0:0:1/FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF:FFFF") }))
        return false;
    // The temporary folder is removed when work goes out of scope, after the rename has moved key
    // and certificate out of it.
    return moveIntoPlace(key, cert, caKeyPath(), caCertificatePath());
}

// Creates a key and signing request, then has the CA sign it for 825 days with the extensions
// written to server.ext. It reads the CA files from their final paths, so it must follow any
// makeCa() that ensureLocked() ran.
bool LocalCa::makeServerCertificate(const QStringList &hostNames)
{
    QTemporaryDir work(m_dir + QStringLiteral("/tls/.new-XXXXXX"));
    if (!work.isValid()) {
        m_error = QStringLiteral("cannot make a folder in %1/tls").arg(m_dir);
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
    // One extension per line in the file later passed to -extfile; CA:FALSE keeps the server
    // certificate from signing others, and the names clients check are the subjectAltName entries.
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
    // The serial is the current epoch time in milliseconds, in hex, so certificates this CA issues
    // at different milliseconds get different serials.
    if (!run({ QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-sha256"), QStringLiteral("-in"), csr,
            QStringLiteral("-CA"), caCertificatePath(), QStringLiteral("-CAkey"), caKeyPath(),
            QStringLiteral("-set_serial"),
            QStringLiteral("0x%1").arg(QDateTime::currentMSecsSinceEpoch(), 0, 16),
            QStringLiteral("-days"), QStringLiteral("825"), QStringLiteral("-extfile"), extPath,
            QStringLiteral("-out"), cert }))
        return false;
    return moveIntoPlace(key, cert, serverKeyPath(), serverCertificatePath());
}
