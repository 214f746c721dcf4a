#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

// The local certificate authority of the catalogue host. It is made once per
// state folder and may only vouch for names under .localhost and loopback
// addresses (X.509 name constraints), so trusting it system-wide cannot
// vouch for any real site even if its key leaked. The server certificate it
// signs lists every host name explicitly and is issued again whenever the
// list changes.
//
// Processes starting on one state folder at once take turns (a lock file in
// tls/), and each certificate and key is written beside its place and moved
// in whole, so no process sees a half-made pair; a pair whose key does not
// belong to its certificate, whatever left it, is made again.
class LocalCa
{
public:
    explicit LocalCa(QString stateDir);

    // The openssl program and how long one run of it may take before it is
    // stopped and counted as failed.
    void setOpenssl(QString program, std::chrono::milliseconds timeout);

    // Makes what is missing or does not fit together. False with error() set
    // on failure.
    bool ensure(const QStringList &hostNames);
    // The server pair as ensure() left it, read while it held the lock.
    QByteArray serverCertificatePem() const { return m_serverCertificatePem; }
    QByteArray serverKeyPem() const { return m_serverKeyPem; }

    QString caCertificatePath() const;
    QString caKeyPath() const;
    QString serverCertificatePath() const;
    QString serverKeyPath() const;
    QString error() const { return m_error; }

private:
    // What a check found; Unknown when openssl did not start or finish, so
    // a sound CA is never replaced for want of an answer.
    enum class Check { Yes, No, Unknown };

    bool ensureLocked(const QStringList &hostNames);
    bool makeCa();
    bool makeServerCertificate(const QStringList &hostNames);
    Check pairMatches(const QString &certificatePath, const QString &keyPath);
    Check issuedByCa(const QString &certificatePath);
    bool moveIntoPlace(const QString &key, const QString &certificate, const QString &keyPath,
        const QString &certificatePath);
    bool run(const QStringList &args, QByteArray *output = nullptr);

    QString m_dir;
    QString m_error;
    bool m_ranToExit = false; // the last run ended by itself, whatever it answered
    QString m_openssl = QStringLiteral("openssl");
    std::chrono::milliseconds m_timeout = std::chrono::seconds(60);
    QByteArray m_serverCertificatePem;
    QByteArray m_serverKeyPem;
};
