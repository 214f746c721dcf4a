#pragma once

#include <QCache>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "audio_store.h"
#include "config/global_cdn_config.h"
#include "database_address.h"
#include "https_server.h"
#include "live_broadcast.h"
#include "request_decision.h"

class CatalogIndex;
class ImageMaker;
class MarkStore;

// Every remote service the app talks to, on this machine: configuration
// hosts, catalogue files, audio, images, web and share pages, the count,
// search and short-link services. One HTTPS server on 127.0.0.1 and ::1
// answers for every host name of the deployment, by the request's Host.
class CatalogHost : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString root; // the remote catalogue tree (albums/, songs/)
        QString state; // certificates, database, synthesised audio
        quint16 port = 8443;
        // The port the configuration hands out, when clients reach the
        // server through something in front of it (a proxy); 0: port.
        quint16 publicPort = 0;
        // Bounds of the audio made on request (slots, waiting line, child
        // deadlines, folder budget) and the programs that make it.
        AudioStore::Options audio;
        // Marks and short links; none: an SQLite file in the state folder.
        // Hosts given one PostgreSQL database serve the same records.
        std::optional<DatabaseAddress> database;
        // Listeners of the live channel and how far one may fall behind.
        LiveBroadcast::Options live;
    };

    explicit CatalogHost(Options options, QObject *parent = nullptr);
    ~CatalogHost() override;

    // Makes the certificates on first use, reads the catalogue, opens the
    // database and listens. False with error() set when any step fails.
    bool start();
    QString error() const { return m_error; }
    quint16 port() const;
    // The port the served addresses name.
    quint16 publicPort() const { return m_publicPort; }
    QString caCertificatePath() const;
    // Where marks and short links are kept, without any password.
    QString databaseDisplay() const;
    QStringList problems() const; // catalogue files that did not read
    int liveListeners() const { return m_live ? m_live->listenerCount() : 0; }

    // One line per answered request.
    void setLogger(std::function<void(const QString &line)> logger) { m_logger = std::move(logger); }

    // Every host name of the deployment that the server answers for.
    static QStringList hostNames();
    // The host settings the configuration file hands out: the deployment's,
    // with the port the server really listens on.
    static CdnSettings servedSettings(quint16 port);
    // Makes the certificates only (for installing the CA before a start).
    static bool prepareCertificates(const QString &state, QString *caPath, QString *error);

private:
    DatabaseAddress databaseAddress() const;
    void handle(const HttpRequest &request, const HttpResponderPtr &responder);
    void serveConfiguration(const QString &file, const HttpResponderPtr &responder);
    void serveCatalogueFile(const RequestDecision &decision, const HttpResponderPtr &responder);
    void serveMark(const HttpRequest &request, const QString &path, const HttpResponderPtr &responder);
    void serveSearch(const HttpRequest &request, const HttpResponderPtr &responder);
    void serveShortLink(const HttpRequest &request, const QString &rest, const HttpResponderPtr &responder);
    void serveSharePage(const HttpRequest &request, const QString &path, const HttpResponderPtr &responder);
    void serveAudio(const QString &key, const HttpRequest &request, const HttpResponderPtr &responder);
    void serveFileBytes(const QByteArray &bytes, const QByteArray &type, const HttpRequest &request,
        const HttpResponderPtr &responder);

    Options m_options;
    quint16 m_publicPort = 0;
    QString m_error;
    HostConfig m_layout; // where what is served, for the request decision
    CdnSettings m_settings;
    std::unique_ptr<HttpsServer> m_server;
    std::unique_ptr<CatalogIndex> m_index;
    std::unique_ptr<MarkStore> m_marks;
    std::unique_ptr<AudioStore> m_audio;
    std::unique_ptr<LiveBroadcast> m_live;
    std::unique_ptr<ImageMaker> m_images;
    QHash<QString, QByteArray> m_files; // catalogue files read so far
    QCache<QString, QByteArray> m_audioBytes;
    std::function<void(const QString &)> m_logger;
};
