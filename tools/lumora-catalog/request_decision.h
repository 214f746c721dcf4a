#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

#include "config/global_cdn_config.h"

// What the catalogue host does with a request, decided from the request line
// and the host's layout alone: no socket, no file read. The host acts on the
// decision; the fuzz target checks it.

// A request as routing sees it.
struct HostRequest
{
    QString host; // lower case, no port
    QByteArray method;
    QString path; // percent-encoded, exactly as sent
    QString query; // percent-encoded, exactly as sent
};

// Where the host serves what: host names and path prefixes of the served
// settings and the deployment, the catalogue tree, and what the catalogue
// holds.
struct HostConfig
{
    QString root; // the remote catalogue tree (albums/, songs/)
    QStringList hostNames;
    QList<QPair<QString, QString>> configMounts; // host, path prefix
    QString albumsHost, albumsPrefix;
    QString songsHost, songsPrefix;
    QString countHost;
    QString searchHost;
    QString tinyHost, tinyPrefix;
    QString shareHost;
    QString htmlHost;
    QString imageHost;
    QString voiceHost;
    QString liveHost, livePath;
    QString webHost;
    std::function<bool(const QString &key)> hasAudio; // by catalogue key
    std::function<bool(const QString &path)> hasImage; // by decoded path

    // The deployment's layout under the settings the host hands out.
    static HostConfig of(const CdnSettings &settings, const QString &root);
    // Every host name of the deployment the host answers for: loopback names
    // only, since the local CA may vouch for nothing else.
    static QStringList deploymentHostNames();
};

struct RequestDecision
{
    enum class Route {
        Refuse,
        Configuration, // target: the file name, "/qvsn-cdn-r2.json" or its version file
        CatalogueFile, // target: the file's path under the root; cacheKey: folder/name
        DatedListing, // day (invalid for a date that does not exist)
        Mark, // target: the path
        Search,
        ShortLink, // target: what follows the prefix and "/"
        SharePage, // target: the path
        EpisodePage, // target: the catalogue key
        Image, // target: the decoded path
        Audio, // target: the catalogue key
        Live,
        WebPage, // target: the decoded path
    };
    Route route = Route::Refuse;
    int status = 404; // of a refusal
    QByteArray text; // why it is refused
    QByteArray allow; // the methods a 405 names
    QString target;
    QString cacheKey;
    QDate day;
};

RequestDecision decideRequest(const HostRequest &request, const HostConfig &config);

// The part of a file of size bytes that a Range header asks for. One range
// only ("bytes=a-b", "bytes=a-", "bytes=-n"); any other form, or a range
// that ends before it starts, is ignored and the whole file is sent.
struct ByteRange
{
    enum class Kind { Whole, Part, Unsatisfiable };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1; // inclusive
};

ByteRange decideRange(const QByteArray &header, qint64 size);
