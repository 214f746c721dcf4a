#pragma once

#include <QString>
#include <QStringList>

// The local certificate authority of the catalogue host. It is made once per
// state folder and may only vouch for names under .localhost and loopback
// addresses (X.509 name constraints), so trusting it system-wide cannot
// vouch for any real site even if its key leaked. The server certificate it
// signs lists every host name explicitly and is issued again whenever the
// list changes.
class LocalCa
{
public:
    explicit LocalCa(QString stateDir);

    // Makes what is missing. False with error() set on failure.
    bool ensure(const QStringList &hostNames);

    QString caCertificatePath() const;
    QString caKeyPath() const;
    QString serverCertificatePath() const;
    QString serverKeyPath() const;
    QString error() const { return m_error; }

private:
    bool makeCa();
    bool makeServerCertificate(const QStringList &hostNames);
    bool run(const QStringList &args);

    QString m_dir;
    QString m_error;
};
