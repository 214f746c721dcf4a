#include "catalog_host.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>
#include <QUrlQuery>

#include "audio_store.h"
#include "catalog_index.h"
#include "config/deployment.h"
#include "host_pages.h"
#include "image_maker.h"
#include "local_ca.h"
#include "mark_store.h"
#include "private_folder.h"

namespace {

constexpr qsizetype kMaxPath = 8 * 1024;
constexpr qsizetype kMaxServiceBody = 64 * 1024;
const char *const kJson = "application/json; charset=utf-8";
const char *const kHtml = "text/html; charset=utf-8";

// "host[:port][/prefix]" split into its host (lower case) and its prefix.
struct Mount
{
    QString host;
    QString prefix;
    static Mount of(const QString &setting)
    {
        const qsizetype slash = setting.indexOf(QLatin1Char('/'));
        QString host = slash < 0 ? setting : setting.left(slash);
        const QString prefix = slash < 0 ? QString() : setting.mid(slash);
        if (host.contains(QLatin1Char(':')))
            host = host.section(QLatin1Char(':'), 0, 0);
        return Mount { host.toLower(), prefix };
    }
};

const char *const kSettingNames[] = { "albumAudio", "recentAudio", "bibleAudio", "vdlAudio", "crvnAudio",
    "kesotgAudio", "albumJson", "audio", "html", "img", "json", "shareAudioUrl", "tinyUrl", "wlmAudio", "webAppUrl",
    "dtUrl", "cdnVersionUrl" };
const char *const kPool[] = { "pool1", "pool2", "pool3", "pool4", "pool5", "pool6", "pool7" };

QList<Mount> configMounts()
{
    QList<Mount> mounts;
    for (const char *name : kPool)
        mounts << Mount::of(Deployment::value(name));
    mounts << Mount::of(Deployment::value("cdnVersionUrl"));
    return mounts;
}

QString liveHost() { return QUrl(Deployment::value("live-stream")).host().toLower(); }
QString voiceHost() { return Mount::of(Deployment::value("wechat-voice-host")).host; }

// Counter kinds by the path the app posts to.
const QHash<QString, QString> &markKinds()
{
    static const QHash<QString, QString> kinds = {
        { QStringLiteral("/api/app/app/mark-app-opened"), QStringLiteral("app-opened") },
        { QStringLiteral("/api/app/app/mark-app-shared"), QStringLiteral("app-shared") },
        { QStringLiteral("/api/app/song/mark-song-played"), QStringLiteral("song-played") },
        { QStringLiteral("/api/app/song/mark-song-shared"), QStringLiteral("song-shared") },
        { QStringLiteral("/api/app/song/mark-song-downloaded"), QStringLiteral("song-downloaded") },
    };
    return kinds;
}

QString withPort(QString setting, quint16 port)
{
    if (port == 8443)
        return setting;
    return setting.replace(QStringLiteral(":8443"), QLatin1Char(':') + QString::number(port));
}

QString logPath(const QString &path)
{
    return path.size() > 200 ? path.left(200) + QStringLiteral("…(%1 chars)").arg(path.size()) : path;
}

// Catalogue file names are plain: letters, digits, "_", "-", "." and .json,
// no folder parts. Anything else, encoded or not, is refused before any
// file is touched.
std::optional<QString> plainFileName(const QString &encoded)
{
    const QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,200}\\.json$"));
    if (!plain.match(name).hasMatch() || name.contains(QLatin1String("..")))
        return std::nullopt;
    return name;
}

} // namespace

CatalogHost::CatalogHost(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_audioBytes(256 * 1024) // KB
{ }

CatalogHost::~CatalogHost() = default;

QStringList CatalogHost::hostNames()
{
    QStringList names;
    for (const char *name : kSettingNames)
        names << Mount::of(Deployment::value(name)).host;
    for (const char *name : kPool)
        names << Mount::of(Deployment::value(name)).host;
    names << Mount::of(Deployment::value("search-host")).host;
    names << QStringLiteral("count.") + Mount::of(Deployment::value("dtUrl")).host;
    names << liveHost();
    names << voiceHost();
    names.removeDuplicates();
    names.sort();
    // The local CA may only vouch for loopback names.
    QStringList local;
    for (const QString &n : std::as_const(names)) {
        if (n == QLatin1String("localhost") || n.endsWith(QLatin1String(".localhost")))
            local << n;
    }
    return local;
}

CdnSettings CatalogHost::servedSettings(quint16 port)
{
    CdnSettings s = CdnSettings::defaults();
    for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table())
        s.*(setting.member) = withPort(s.*(setting.member), port);
    return s;
}

bool CatalogHost::prepareCertificates(const QString &state, QString *caPath, QString *error)
{
    LocalCa ca(state);
    if (!ca.ensure(hostNames())) {
        if (error)
            *error = ca.error();
        return false;
    }
    if (caPath)
        *caPath = ca.caCertificatePath();
    return true;
}

QString CatalogHost::caCertificatePath() const { return LocalCa(m_options.state).caCertificatePath(); }

quint16 CatalogHost::port() const { return m_server ? m_server->port() : 0; }

QStringList CatalogHost::problems() const { return m_index ? m_index->problems() : QStringList(); }

bool CatalogHost::start()
{
    // A folder that exists already keeps its mode; one made here is private.
    if (!makePrivateFolder(m_options.state)) {
        m_error = QStringLiteral("cannot make the state folder %1").arg(m_options.state);
        return false;
    }
    if (!QFileInfo(m_options.root + QStringLiteral("/albums")).isDir()) {
        m_error = QStringLiteral("%1 is not a catalogue tree (no albums/ folder)").arg(m_options.root);
        return false;
    }
    LocalCa ca(m_options.state);
    if (!ca.ensure(hostNames())) {
        m_error = ca.error();
        return false;
    }
    // The pair as read under the certificate lock: another process starting
    // on this folder cannot have swapped one half since.
    const QSslCertificate cert(ca.serverCertificatePem(), QSsl::Pem);
    const QSslKey key(ca.serverKeyPem(), QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || key.isNull()) {
        m_error = QStringLiteral("cannot read the server certificate in %1").arg(m_options.state);
        return false;
    }

    m_marks = std::make_unique<MarkStore>(m_options.state + QStringLiteral("/catalog.sqlite"),
        QStringLiteral("lumora-catalog-%1").arg(quintptr(this)));
    if (!m_marks->isOpen()) {
        m_error = QStringLiteral("cannot open the database: %1").arg(m_marks->error());
        return false;
    }
    m_audio = std::make_unique<AudioStore>(m_options.state + QStringLiteral("/audio"), m_options.audio);
    m_images = std::make_unique<ImageMaker>();
    m_live = std::make_unique<LiveBroadcast>(m_audio.get(), m_options.live);

    m_hostNames = hostNames();
    for (const Mount &m : configMounts())
        m_configMounts.append({ m.host, m.prefix });

    m_server = std::make_unique<HttpsServer>(cert, key);
    m_server->setHandler([this](const HttpRequest &r, const HttpResponderPtr &responder) { handle(r, responder); });
    m_server->setLogger([this](const HttpRequest &r, int status, qint64 bytes, qint64 ms) {
        if (m_logger)
            m_logger(QStringLiteral("%1 %2 %3 %4 %5 %6ms")
                         .arg(QString::fromLatin1(r.method), r.host, logPath(r.path))
                         .arg(status)
                         .arg(bytes)
                         .arg(ms));
    });
    if (m_server->listen(m_options.port) == 0) {
        m_error = m_server->errorString();
        return false;
    }
    // The catalogue is read with the port known: its addresses name it.
    m_publicPort = m_options.publicPort ? m_options.publicPort : m_server->port();
    m_settings = servedSettings(m_publicPort);
    m_index = std::make_unique<CatalogIndex>(m_options.root, m_settings);
    return true;
}

void CatalogHost::handle(const HttpRequest &r, const HttpResponderPtr &responder)
{
    if (r.path.size() > kMaxPath) {
        responder->sendText(414, "address too long");
        return;
    }
    if (r.method != "GET" && r.method != "HEAD" && r.method != "POST") {
        responder->send(405, "text/plain; charset=utf-8", "method not allowed\n", { { "Allow", "GET, HEAD, POST" } });
        return;
    }
    if (!m_hostNames.contains(r.host)) {
        responder->sendText(421, "not a host of this server: " + r.host.left(100).toUtf8());
        return;
    }
    const QString &host = r.host;
    const QString decoded = QUrl::fromPercentEncoding(r.path.toUtf8());
    const bool post = r.method == "POST";

    for (const auto &[mountHost, prefix] : std::as_const(m_configMounts)) {
        if (mountHost != host)
            continue;
        for (const char *file : { "/qvsn-cdn-r2-version.json", "/qvsn-cdn-r2.json" }) {
            if (r.path == prefix + QLatin1String(file) && !post) {
                serveConfiguration(QLatin1String(file), responder);
                return;
            }
        }
    }

    const Mount albums = Mount::of(m_settings.albumJson);
    if (host == albums.host && r.path.startsWith(albums.prefix + QLatin1Char('/')) && !post) {
        serveCatalogueFile(QStringLiteral("albums"), r.path.mid(albums.prefix.size() + 1), responder);
        return;
    }
    const Mount songs = Mount::of(m_settings.json);
    if (host == songs.host && r.path.startsWith(songs.prefix + QLatin1Char('/')) && !post) {
        serveCatalogueFile(QStringLiteral("songs"), r.path.mid(songs.prefix.size() + 1), responder);
        return;
    }
    if (host == QStringLiteral("count.") + Mount::of(m_settings.dtUrl).host) {
        serveMark(r, r.path, responder);
        return;
    }
    if (host == Mount::of(Deployment::value("search-host")).host) {
        if (r.path == QLatin1String("/api/app/song/filter-artist-album-song") && !post)
            serveSearch(r, responder);
        else
            responder->sendText(404, "no such service");
        return;
    }
    const Mount tiny = Mount::of(m_settings.tinyUrl);
    if (host == tiny.host && r.path.startsWith(tiny.prefix + QLatin1Char('/'))) {
        serveShortLink(r, r.path.mid(tiny.prefix.size() + 1), responder);
        return;
    }
    if (post) {
        responder->send(405, "text/plain; charset=utf-8", "method not allowed\n", { { "Allow", "GET, HEAD" } });
        return;
    }
    if (host == Mount::of(m_settings.shareAudioUrl).host && decoded.startsWith(QLatin1String("/share/"))) {
        serveSharePage(r, r.path, responder);
        return;
    }
    if (host == Mount::of(m_settings.html).host && decoded.startsWith(QLatin1String("/html/"))) {
        if (const CatalogIndex::Page *page = m_index->page(CatalogIndex::keyOf(host, decoded)))
            responder->send(200, kHtml, HostPages::episodePage(*page));
        else
            responder->sendText(404, "no such page");
        return;
    }
    if (host == Mount::of(m_settings.img).host) {
        static const QRegularExpression image(QStringLiteral("^/[A-Za-z0-9_\\-][A-Za-z0-9_./\\-]{0,200}\\.(png|jpg|jpeg)$"));
        if (!image.match(decoded).hasMatch() || decoded.contains(QLatin1String(".."))) {
            responder->sendText(404, "no such image");
            return;
        }
        // Only pictures the catalogue names are drawn and kept: made-up names
        // cost neither drawing time nor memory.
        if (!m_index->hasImage(decoded)) {
            responder->sendText(404, "no such image");
            return;
        }
        serveFileBytes(m_images->png(decoded, m_index->imageName(decoded)), "image/png", r, responder);
        return;
    }
    if (host == voiceHost() && decoded == QLatin1String(CatalogIndex::kVoicePath)) {
        const QString id = QUrlQuery(r.query).queryItemValue(QStringLiteral("mediaid"), QUrl::FullyDecoded);
        const QString key = CatalogIndex::voiceKeyOf(host, id);
        if (!id.isEmpty() && m_index->audio(key))
            serveAudio(key, r, responder);
        else
            responder->sendText(404, "no such voice message");
        return;
    }
    const QString key = CatalogIndex::keyOf(host, decoded);
    if (m_index->audio(key)) {
        serveAudio(key, r, responder);
        return;
    }
    if (host == liveHost()) {
        if (r.path == QUrl(Deployment::value("live-stream")).path(QUrl::FullyEncoded))
            m_live->addListener(responder);
        else
            responder->sendText(404, "no such stream");
        return;
    }
    if (host == Mount::of(m_settings.webAppUrl).host && !decoded.contains(QLatin1String(".."))) {
        responder->send(200, kHtml, HostPages::webPage(decoded));
        return;
    }
    responder->sendText(404, "not found");
}

void CatalogHost::serveConfiguration(const QString &file, const HttpResponderPtr &responder)
{
    if (file.endsWith(QLatin1String("-version.json"))) {
        // A new port is a new configuration: the app downloads it again.
        const qint64 version = m_publicPort == 8443 ? 1 : m_publicPort;
        responder->send(200, kJson, "{\"cdnVersion\":" + QByteArray::number(version) + "}");
        return;
    }
    // Member order as the configuration record declares it.
    QByteArray body = "{";
    bool first = true;
    for (const char *name : { "audio", "wlmAudio", "albumAudio", "recentAudio", "bibleAudio", "vdlAudio", "crvnAudio",
             "kesotgAudio", "shareAudioUrl", "json", "albumJson", "html", "img", "tinyUrl", "webAppUrl", "dtUrl" }) {
        const GlobalCdnConfig::Setting *setting = GlobalCdnConfig::byName(QLatin1String(name));
        if (!first)
            body += ',';
        first = false;
        body += QJsonDocument(QJsonArray { QLatin1String(name) }).toJson(QJsonDocument::Compact).mid(1).chopped(1)
            + ':'
            + QJsonDocument(QJsonArray { m_settings.*(setting->member) }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    body += '}';
    responder->send(200, kJson, body);
}

void CatalogHost::serveCatalogueFile(const QString &folder, const QString &rest, const HttpResponderPtr &responder)
{
    const std::optional<QString> name = plainFileName(rest);
    if (!name) {
        responder->sendText(400, "not a catalogue file name");
        return;
    }
    const QString cacheKey = folder + QLatin1Char('/') + *name;
    auto cached = m_files.constFind(cacheKey);
    if (cached != m_files.constEnd()) {
        responder->send(200, kJson, *cached);
        return;
    }
    if (folder == QLatin1String("songs")) {
        static const QRegularExpression dated(QStringLiteral("^all_(\\d{8})_songs\\.json$"));
        const QRegularExpressionMatch m = dated.match(*name);
        if (m.hasMatch()) {
            const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyyMMdd"));
            if (const std::optional<QByteArray> listing = m_index->dateListing(day, QDate::currentDate()))
                responder->send(200, kJson, *listing);
            else
                responder->sendText(404, "no listing for that day");
            return;
        }
    }
    const QDir dir(m_options.root + QLatin1Char('/') + folder);
    QFile file(dir.filePath(*name));
    // Plain names cannot leave the folder; check once more on the real path.
    const QString real = QFileInfo(file).canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(dir.canonicalPath() + QLatin1Char('/')) || !file.open(QIODevice::ReadOnly)) {
        responder->sendText(404, "no such catalogue file");
        return;
    }
    const QByteArray body = file.readAll();
    m_files.insert(cacheKey, body);
    responder->send(200, kJson, body);
}

void CatalogHost::serveMark(const HttpRequest &r, const QString &path, const HttpResponderPtr &responder)
{
    const auto kind = markKinds().constFind(path);
    if (kind == markKinds().constEnd()) {
        responder->sendText(404, "no such counter");
        return;
    }
    if (r.method != "POST") {
        responder->send(405, "text/plain; charset=utf-8", "method not allowed\n", { { "Allow", "POST" } });
        return;
    }
    if (r.body.size() > kMaxServiceBody) {
        responder->sendText(413, "body too large");
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QJsonObject o = doc.object();
    const bool songMark = path.startsWith(QLatin1String("/api/app/song/"));
    const auto isInt = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    if (!doc.isObject() || !isInt(o.value(QLatin1String("appType")))
        || (songMark && !isInt(o.value(QLatin1String("songId"))))) {
        responder->sendText(400, songMark ? "expected a JSON object with integer appType and songId"
                                          : "expected a JSON object with an integer appType");
        return;
    }
    MarkStore::Mark mark;
    mark.kind = *kind;
    mark.received = QDateTime::currentDateTimeUtc();
    mark.body = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (songMark) {
        mark.songId = o.value(QLatin1String("songId")).toInteger();
        if (isInt(o.value(QLatin1String("albumId"))))
            mark.albumId = o.value(QLatin1String("albumId")).toInteger();
        if (isInt(o.value(QLatin1String("artistId"))))
            mark.artistId = o.value(QLatin1String("artistId")).toInteger();
        if (o.value(QLatin1String("sermonTitle")).isString())
            mark.title = o.value(QLatin1String("sermonTitle")).toString();
    }
    if (!m_marks->addMark(mark)) {
        responder->sendText(500, "the mark was not stored");
        return;
    }
    responder->send(200, kJson, "{\"success\":true}");
}

void CatalogHost::serveSearch(const HttpRequest &r, const HttpResponderPtr &responder)
{
    // A query value writes a space as "+".
    QString query = r.query;
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    const QString filter = QUrlQuery(query).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
    QJsonArray albums, artists;
    for (const QJsonObject &a : m_index->searchAlbums(filter, 50))
        albums.append(a);
    for (const QJsonObject &a : m_index->searchArtists(filter, 50))
        artists.append(a);
    QJsonObject answer;
    answer.insert(QStringLiteral("albums"), albums);
    answer.insert(QStringLiteral("songs"), QJsonArray());
    answer.insert(QStringLiteral("albumSongs"), QJsonArray());
    answer.insert(QStringLiteral("artists"), artists);
    responder->send(200, kJson, QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

void CatalogHost::serveShortLink(const HttpRequest &r, const QString &rest, const HttpResponderPtr &responder)
{
    if (r.method == "POST") {
        if (!rest.isEmpty()) {
            responder->sendText(404, "post to /");
            return;
        }
        if (r.body.size() > kMaxServiceBody) {
            responder->sendText(413, "body too large");
            return;
        }
        const QJsonObject o = QJsonDocument::fromJson(r.body).object();
        const QString full = o.value(QLatin1String("fullUrl")).toString();
        // Share page addresses carry their parameters unencoded; read them as
        // a browser would. Only web addresses: a short link leads nowhere else.
        const QUrl url(full, QUrl::TolerantMode);
        if (full.isEmpty() || full.size() > 16 * 1024 || !url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            responder->sendText(400, "expected {\"fullUrl\": an http or https address}");
            return;
        }
        const QString code = m_marks->shortCodeFor(full);
        if (code.isEmpty()) {
            responder->sendText(500, "no short code could be stored");
            return;
        }
        QJsonObject answer;
        answer.insert(QStringLiteral("tinyUrl"), code);
        responder->send(200, kJson, QJsonDocument(answer).toJson(QJsonDocument::Compact));
        return;
    }
    static const QRegularExpression codeShape(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    const std::optional<QString> full
        = codeShape.match(rest).hasMatch() ? m_marks->fullUrlFor(rest) : std::optional<QString>();
    if (!full) {
        responder->sendText(404, "no such short link");
        return;
    }
    const QByteArray location = QUrl(*full).toEncoded();
    responder->send(302, kHtml, HostPages::redirectPage(*full), { { "Location", location } });
}

void CatalogHost::serveSharePage(const HttpRequest &r, const QString &path, const HttpResponderPtr &responder)
{
    if (path == QLatin1String("/share/share.html")) {
        responder->send(200, kHtml, HostPages::appSharePage());
        return;
    }
    if (path == QLatin1String("/share/share-audio-4.html")) {
        const QUrlQuery query(r.query);
        const auto value = [&](const char *name) {
            return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
        };
        responder->send(200, kHtml,
            HostPages::episodeSharePage(value("name"), value("author"), value("poster"), value("src")));
        return;
    }
    responder->sendText(404, "no such share page");
}

void CatalogHost::serveFileBytes(
    const QByteArray &bytes, const QByteArray &type, const HttpRequest &r, const HttpResponderPtr &responder)
{
    const qint64 size = bytes.size();
    const QByteArray range = r.header("Range").trimmed();
    HttpHeaders headers { { "Accept-Ranges", "bytes" }, { "Cache-Control", "public, max-age=604800" } };
    if (range.isEmpty()) {
        responder->send(200, type, bytes, headers);
        return;
    }
    // One range: "bytes=a-b", "bytes=a-" or "bytes=-n".
    static const QRegularExpression shape(QStringLiteral("^bytes=([0-9]*)-([0-9]*)$"));
    const QRegularExpressionMatch m = shape.match(QString::fromLatin1(range));
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty())) {
        // A form we do not take (several ranges, another unit): the whole file.
        responder->send(200, type, bytes, headers);
        return;
    }
    // However many digits a position has: more than fit are past any end.
    const auto position = [](const QString &digits) {
        bool ok = false;
        const qint64 n = digits.toLongLong(&ok);
        return ok ? n : std::numeric_limits<qint64>::max();
    };
    qint64 first = 0, last = size - 1;
    if (m.captured(1).isEmpty()) {
        // The last n bytes; more than there are is all of them.
        first = size - std::min(position(m.captured(2)), size);
    } else {
        first = position(m.captured(1));
        if (!m.captured(2).isEmpty()) {
            const qint64 end = position(m.captured(2));
            // Ends before it starts: not a range at all, so it is ignored.
            if (end < first) {
                responder->send(200, type, bytes, headers);
                return;
            }
            last = std::min(end, size - 1);
        }
    }
    if (first >= size) {
        headers.append({ "Content-Range", "bytes */" + QByteArray::number(size) });
        responder->send(416, "text/plain; charset=utf-8", "range not satisfiable\n", headers);
        return;
    }
    headers.append({ "Content-Range",
        "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/' + QByteArray::number(size) });
    responder->send(206, type, bytes.mid(first, last - first + 1), headers);
}

void CatalogHost::serveAudio(const QString &key, const HttpRequest &r, const HttpResponderPtr &responder)
{
    if (QByteArray *bytes = m_audioBytes.object(key)) {
        serveFileBytes(*bytes, "audio/mpeg", r, responder);
        return;
    }
    const CatalogIndex::Audio audio = *m_index->audio(key);
    QPointer<CatalogHost> self(this);
    const bool taken = m_audio->fetch(key, audio, [self, key, r, responder](const QString &path, const QString &error) {
        if (!self)
            return;
        QFile file(path);
        if (!error.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            responder->sendText(503, "the audio could not be made: " + error.toUtf8());
            return;
        }
        auto *bytes = new QByteArray(file.readAll());
        self->serveFileBytes(*bytes, "audio/mpeg", r, responder);
        self->m_audioBytes.insert(key, bytes, std::max<qsizetype>(1, bytes->size() / 1024));
    });
    if (!taken)
        responder->send(503, "text/plain; charset=utf-8", "too much audio is being made; try again shortly\n",
            { { "Retry-After", "10" } });
}
