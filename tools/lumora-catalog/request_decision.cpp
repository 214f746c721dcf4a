/*
 * Turns a request's host, method, path and query into a RequestDecision, and a Range header into a
 * ByteRange, without touching sockets or files. HostConfig::of builds the layout from the served
 * CdnSettings and the deployment values, splitting each host[:port][/prefix] setting with Mount.
 * decideRequest checks the path length, the method and the host name, then tries the routes in a
 * fixed order, and the first match wins. Catalogue names must pass plainFileName before any path
 * is built. The audio and image routes ask the config's hasAudio and hasImage callbacks.
 */
#include "request_decision.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <limits>
#include <optional>

#include "catalog_index.h"
#include "config/deployment.h"

namespace {

// A longer raw path is refused with 414 before any decoding or matching.
constexpr qsizetype kMaxPath = 8 * 1024;

// "host[:port][/prefix]" split into its host (lower case) and its prefix.
struct Mount
{
    QString host;
    QString prefix;
    // For example, Host:81/a gives host "host" and prefix "/a". With no slash the prefix is empty,
    // so a route then tests the path against "/" alone.
    static Mount of(const QString &setting)
    {
        const qsizetype slash = setting.indexOf(QLatin1Char('/'));
        QString host = slash < 0 ? setting : setting.left(slash);
        const QString prefix = slash < 0 ? QString() : setting.mid(slash);
        // The port is dropped because HostRequest.host never carries one.
        if (host.contains(QLatin1Char(':')))
            host = host.section(QLatin1Char(':'), 0, 0);
        return Mount { host.toLower(), prefix };
    }
};

// Settings whose host names deploymentHostNames collects, each read through Deployment::value.
const char *const kSettingNames[] = { "albumAudio", "recentAudio", "bibleAudio", "vdlAudio", "crvnAudio",
    "kesotgAudio", "albumJson", "audio", "html", "img", "json", "shareAudioUrl", "tinyUrl", "wlmAudio", "webAppUrl",
    "dtUrl", "cdnVersionUrl" };
const char *const kPool[] = { "pool1", "pool2", "pool3", "pool4", "pool5", "pool6", "pool7" };

QString deployedLiveHost() { return QUrl(Deployment::value("live-stream")).host().toLower(); }
QString deployedVoiceHost() { return Mount::of(Deployment::value("wechat-voice-host")).host; }

RequestDecision refuse(int status, const QByteArray &text, const QByteArray &allow = {})
{
    RequestDecision d;
    d.status = status;
    d.text = text;
    d.allow = allow;
    return d;
}

RequestDecision route(RequestDecision::Route route, const QString &target = {})
{
    RequestDecision d;
    d.route = route;
    d.status = 200;
    d.target = target;
    return d;
}

// Catalogue file names are plain: letters, digits, "_", "-", "." and .json,
// no folder parts. Anything else, encoded or not, is refused before any
// file is touched.
std::optional<QString> plainFileName(const QString &encoded)
{
    // The name is decoded once before matching, so %2F and %2E%2E are judged as the "/" and ".."
    // they encode. The pattern forbids "/" and a leading dot. The ".." test catches doubled dots
    // inside a name, as in a..json. A doubly encoded %252F decodes to %2F and fails the pattern,
    // because "%" is not allowed.
    const QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,200}\\.json$"));
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return std::nullopt;
    return name;
}

RequestDecision catalogueFile(const QString &root, const QString &folder, const QString &rest)
{
    const std::optional<QString> name = plainFileName(rest);
    if (!name)
        return refuse(400, "not a catalogue file name");
    // In songs, a name of the form all_ followed by eight digits and _songs.json is answered by
    // the dated listing, not by a file. Eight digits that form no real date still take this route,
    // with an invalid day.
    if (folder == QLatin1String("songs")) {
        static const QRegularExpression dated(QStringLiteral("^all_(\\d{8})_songs\\.json$"));
        const QRegularExpressionMatch m = dated.match(*name);
        if (m.hasMatch()) {
            RequestDecision d = route(RequestDecision::Route::DatedListing);
            d.day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
            return d;
        }
    }
    // The target is root/folder/name. cacheKey leaves out the root, so it stays the same wherever
    // the tree lives.
    RequestDecision d = route(RequestDecision::Route::CatalogueFile, QDir(root + QLatin1Char('/') + folder).filePath(*name));
    d.cacheKey = folder + QLatin1Char('/') + *name;
    return d;
}

} // namespace

QStringList HostConfig::deploymentHostNames()
{
    QStringList names;
    for (const char *name : kSettingNames)
        names << Mount::of(Deployment::value(name)).host;
    for (const char *name : kPool)
        names << Mount::of(Deployment::value(name)).host;
    names << Mount::of(Deployment::value("search-host")).host;
    names << QStringLiteral("count.") + Mount::of(Deployment::value("dtUrl")).host;
    names << deployedLiveHost();
    names << deployedVoiceHost();
    // Duplicates are removed and the names sorted. Then only localhost and names ending in
    // .localhost are kept: a pool setting of a.localhost:8443/x adds a.localhost, and any other
    // name is dropped.
    names.removeDuplicates();
    names.sort();
    QStringList local;
    for (const QString &n : std::as_const(names)) {
        if (n == QLatin1String("localhost") || n.endsWith(QLatin1String(".localhost")))
            local << n;
    }
    return local;
}

HostConfig HostConfig::of(const CdnSettings &settings, const QString &root)
{
    HostConfig c;
    c.root = root;
    c.hostNames = deploymentHostNames();
    // configMounts gets every pool mount and then the version URL's mount. decideRequest serves
    // both configuration files under each of them.
    for (const char *name : kPool) {
        const Mount m = Mount::of(Deployment::value(name));
        c.configMounts.append({ m.host, m.prefix });
    }
    const Mount version = Mount::of(Deployment::value("cdnVersionUrl"));
    c.configMounts.append({ version.host, version.prefix });
    const Mount albums = Mount::of(settings.albumJson);
    c.albumsHost = albums.host;
    c.albumsPrefix = albums.prefix;
    const Mount songs = Mount::of(settings.json);
    c.songsHost = songs.host;
    c.songsPrefix = songs.prefix;
    c.countHost = QStringLiteral("count.") + Mount::of(settings.dtUrl).host;
    c.searchHost = Mount::of(Deployment::value("search-host")).host;
    const Mount tiny = Mount::of(settings.tinyUrl);
    c.tinyHost = tiny.host;
    c.tinyPrefix = tiny.prefix;
    c.shareHost = Mount::of(settings.shareAudioUrl).host;
    c.htmlHost = Mount::of(settings.html).host;
    c.imageHost = Mount::of(settings.img).host;
    c.voiceHost = deployedVoiceHost();
    c.liveHost = deployedLiveHost();
    // Kept encoded, because decideRequest compares it with the raw r.path.
    c.livePath = QUrl(Deployment::value("live-stream")).path(QUrl::FullyEncoded);
    c.webHost = Mount::of(settings.webAppUrl).host;
    return c;
}

RequestDecision decideRequest(const HostRequest &r, const HostConfig &c)
{
    using Route = RequestDecision::Route;
    if (r.path.size() > kMaxPath)
        return refuse(414, "address too long");
    if (r.method != "GET" && r.method != "HEAD" && r.method != "POST")
        return refuse(405, "method not allowed", "GET, HEAD, POST");
    // r.host must already be lower case and without a port to match. The echoed name is cut to 100
    // characters.
    if (!c.hostNames.contains(r.host))
        return refuse(421, "not a host of this server: " + r.host.left(100).toUtf8());
    const QString &host = r.host;
    // The decoded path drives the share, html, image, voice, audio and web tests. The config,
    // catalogue, live and tiny routes match the raw path.
    const QString decoded = QUrl::fromPercentEncoding(r.path.toUtf8());
    const bool post = r.method == "POST";

    // A POST never gets a configuration file. Both names are tried under each mount's prefix.
    for (const auto &[mountHost, prefix] : c.configMounts) {
        if (mountHost != host || post)
            continue;
        for (const char *file : { "/qvsn-cdn-r2-version.json", "/qvsn-cdn-r2.json" }) {
            if (r.path == prefix + QLatin1String(file))
                return route(Route::Configuration, QLatin1String(file));
        }
    }
    if (host == c.albumsHost && r.path.startsWith(c.albumsPrefix + QLatin1Char('/')) && !post)
        return catalogueFile(c.root, QStringLiteral("albums"), r.path.mid(c.albumsPrefix.size() + 1));
    if (host == c.songsHost && r.path.startsWith(c.songsPrefix + QLatin1Char('/')) && !post)
        return catalogueFile(c.root, QStringLiteral("songs"), r.path.mid(c.songsPrefix.size() + 1));
    // Every path on the count host goes to marks, with any of the three allowed methods.
    if (host == c.countHost)
        return route(Route::Mark, r.path);
    if (host == c.searchHost) {
        if (r.path == QLatin1String("/api/app/song/filter-artist-album-song") && !post)
            return route(Route::Search);
        return refuse(404, "no such service");
    }
    // Short links take POST too; every route after this point is GET or HEAD only.
    if (host == c.tinyHost && r.path.startsWith(c.tinyPrefix + QLatin1Char('/')))
        return route(Route::ShortLink, r.path.mid(c.tinyPrefix.size() + 1));
    if (post)
        return refuse(405, "method not allowed", "GET, HEAD");
    if (host == c.shareHost && decoded.startsWith(QLatin1String("/share/")))
        return route(Route::SharePage, r.path);
    if (host == c.htmlHost && decoded.startsWith(QLatin1String("/html/")))
        return route(Route::EpisodePage, CatalogIndex::keyOf(host, decoded));
    // Reached even when hasImage is unset; the image is then refused as unknown.
    if (host == c.imageHost) {
        static const QRegularExpression image(
            QStringLiteral("^/[A-Za-z0-9_\\-][A-Za-z0-9_./\\-]{0,200}\\.(png|jpg|jpeg)$"));
        // Only pictures the catalogue names are drawn and kept: made-up names
        // cost neither drawing time nor memory.
        if (!image.match(decoded).hasMatch() || decoded.contains(QLatin1String("..")) || !c.hasImage
            || !c.hasImage(decoded))
            return refuse(404, "no such image");
        return route(Route::Image, decoded);
    }
    if (host == c.voiceHost && decoded == QLatin1String(CatalogIndex::kVoicePath)) {
        // The voice key comes from the mediaid query value, not from the path.
        const QString id = QUrlQuery(r.query).queryItemValue(QStringLiteral("mediaid"), QUrl::FullyDecoded);
        const QString key = CatalogIndex::voiceKeyOf(host, id);
        if (id.isEmpty() || !c.hasAudio || !c.hasAudio(key))
            return refuse(404, "no such voice message");
        return route(Route::Audio, key);
    }
    // Reached by hosts not answered above. Any of them serves audio when its host-and-path key is
    // catalogued, and this is tried before the live and web routes.
    const QString key = CatalogIndex::keyOf(host, decoded);
    if (c.hasAudio && c.hasAudio(key))
        return route(Route::Audio, key);
    if (host == c.liveHost) {
        // On the live host only the exact encoded path is streamed; any other path gets 404 and
        // does not fall through to web pages.
        if (r.path == c.livePath)
            return route(Route::Live);
        return refuse(404, "no such stream");
    }
    // Web pages take the decoded path, and a path with ".." anywhere is refused.
    if (host == c.webHost && !decoded.contains(QLatin1String("..")))
        return route(Route::WebPage, decoded);
    return refuse(404, "not found");
}

ByteRange decideRange(const QByteArray &header, qint64 size)
{
    ByteRange whole;
    // The whole file runs to size - 1, so an empty file gives first 0 and last -1.
    whole.last = size - 1;
    const QByteArray range = header.trimmed();
    if (range.isEmpty())
        return whole;
    static const QRegularExpression shape(QStringLiteral("^bytes=([0-9]*)-([0-9]*)$"));
    const QRegularExpressionMatch m = shape.match(QString::fromLatin1(range));
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return whole; // a form not taken (several ranges, another unit)
    // However many digits a position has: more than fit are past any end.
    const auto position = [](const QString &digits) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return ok ? n : std::numeric_limits<qint64>::max();
    };
    ByteRange part;
    part.kind = ByteRange::Kind::Part;
    part.last = size - 1;
    // The suffix form with size 1000: bytes=-200 gives 800 to 999, and bytes=-5000 is capped to 0
    // to 999.
    if (m.captured(1).isEmpty()) {
        // The last n bytes; more than there are is all of them.
        part.first = size - std::min(position(m.captured(2)), size);
    } else {
        // With size 1000, bytes=500- gives 500 to 999, and bytes=0-4999 is clipped to 0 to 999.
        part.first = position(m.captured(1));
        if (!m.captured(2).isEmpty()) {
            const qint64 end = position(m.captured(2));
            if (end < part.first)
                return whole; // ends before it starts: not a range at all
            part.last = std::min(end, size - 1);
        }
    }
    // A start at or past the end can't be served. For example, bytes=1000- on a 1000-byte file is
    // unsatisfiable, and so is any suffix on an empty file, where first is 0 and size is 0.
    if (part.first >= size) {
        ByteRange none;
        none.kind = ByteRange::Kind::Unsatisfiable;
        return none;
    }
    return part;
}
