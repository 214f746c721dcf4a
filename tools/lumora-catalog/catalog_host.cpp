/*
 * Runs an HTTPS host that serves a local catalogue to the app. start() prepares the state folder,
 * the local CA, the mark database and the audio, image and live components. It then listens, and
 * only after that reads the catalogue index, because the served addresses carry the port. Each
 * request is classified by decideRequest() against m_layout, and handle() passes the route to one
 * of the serve methods. handle() relies on the members that start() creates, so start() must have
 * succeeded first. Catalogue files and synthesised audio are kept in memory after their first
 * request.
 */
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
#include "request_decision.h"

namespace {

// This caps the body size for counter posts and short-link posts.
constexpr qsizetype kMaxServiceBody = 64 * 1024;
const char *const kJson = "application/json; charset=utf-8";
const char *const kHtml = "text/html; charset=utf-8";

// Counter kinds by the path the app posts to.
const QHash<QString, QString> &markKinds()
{
    // The table is built once, on the first call.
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
    // A path over 200 characters is cut to 200 and followed by its length, for example "…(500
    // chars)".
    return path.size() > 200 ? path.left(200) + QStringLiteral("…(%1 chars)").arg(path.size()) : path;
}

} // namespace

CatalogHost::CatalogHost(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_audioBytes(256 * 1024) // KB
{ }

CatalogHost::~CatalogHost()
{
    // Ending the live streams logs them, through this host's logger: before
    // any member goes.
    m_live.reset();
}

QStringList CatalogHost::hostNames() { return HostConfig::deploymentHostNames(); }

CdnSettings CatalogHost::servedSettings(quint16 port)
{
    CdnSettings s = CdnSettings::defaults();
    // Every setting in the table is rewritten through its pointer to member.
    for (const GlobalCdnConfig::Setting &setting : GlobalCdnConfig::table())
        s.*(setting.member) = withPort(s.*(setting.member), port);
    return s;
}

bool CatalogHost::prepareCertificates(const QString &state, QString *caPath, QString *error)
{
    // Fills error on failure and caPath on success; each pointer may be null.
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

// A fresh LocalCa on the state folder is made only to read the path.
QString CatalogHost::caCertificatePath() const { return LocalCa(m_options.state).caCertificatePath(); }

DatabaseAddress CatalogHost::databaseAddress() const
{
    // When no database is given, a SQLite file in the state folder is used.
    return m_options.database.value_or(DatabaseAddress::sqliteFile(m_options.state + QStringLiteral("/catalog.sqlite")));
}

QString CatalogHost::databaseDisplay() const { return databaseAddress().display(); }

// Gives 0 until start() has made the server.
quint16 CatalogHost::port() const { return m_server ? m_server->port() : 0; }

QStringList CatalogHost::problems() const { return m_index ? m_index->problems() : QStringList(); }

bool CatalogHost::start()
{
    // A folder that exists already keeps its mode; one made here is private.
    if (!makePrivateFolder(m_options.state)) {
        m_error = QStringLiteral("cannot make the state folder %1").arg(m_options.state);
        return false;
    }
    // The root must contain an albums folder.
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
    // The key is read as RSA in PEM form; if either half cannot be read, start() fails.
    const QSslKey key(ca.serverKeyPem(), QSsl::Rsa, QSsl::Pem);
    if (cert.isNull() || key.isNull()) {
        m_error = QStringLiteral("cannot read the server certificate in %1").arg(m_options.state);
        return false;
    }

    // The second argument is made different for each host object by using its address.
    m_marks = std::make_unique<MarkStore>(databaseAddress(), QStringLiteral("lumora-catalog-%1").arg(quintptr(this)));
    if (!m_marks->isOpen()) {
        m_error = QStringLiteral("cannot open the database: %1").arg(m_marks->error());
        return false;
    }
    m_audio = std::make_unique<AudioStore>(m_options.state + QStringLiteral("/audio"), m_options.audio);
    m_images = std::make_unique<ImageMaker>();
    // The live broadcast gets a raw pointer to the audio store, which is why the destructor resets
    // m_live first.
    m_live = std::make_unique<LiveBroadcast>(m_audio.get(), m_options.live);


    m_server = std::make_unique<HttpsServer>(cert, key);
    // The handler captures this, and the host owns the server, so the server goes before the host.
    m_server->setHandler([this](const HttpRequest &r, const HttpResponderPtr &responder) { handle(r, responder); });
    m_server->setLogger([this](const HttpRequest &r, int status, qint64 bytes, qint64 ms) {
        // Nothing is logged until a logger is set. A line reads: method, host, shortened path,
        // status, bytes, milliseconds.
        if (m_logger)
            m_logger(QStringLiteral("%1 %2 %3 %4 %5 %6ms")
                         .arg(QString::fromLatin1(r.method), r.host, logPath(r.path))
                         .arg(status)
                         .arg(bytes)
                         .arg(ms));
    });
    // A result of 0 from listen() means failure, and the server's own error text is kept.
    if (m_server->listen(m_options.port) == 0) {
        m_error = m_server->errorString();
        return false;
    }
    // The catalogue is read with the port known: its addresses name it.
    m_publicPort = m_options.publicPort ? m_options.publicPort : m_server->port();
    m_settings = servedSettings(m_publicPort);
    m_index = std::make_unique<CatalogIndex>(m_options.root, m_settings);
    m_layout = HostConfig::of(m_settings, m_options.root);
    // These lambdas hold the raw index pointer and are only valid while m_index lives.
    m_layout.hasAudio = [index = m_index.get()](const QString &key) { return index->audio(key) != nullptr; };
    m_layout.hasImage = [index = m_index.get()](const QString &path) { return index->hasImage(path); };
    return true;
}

void CatalogHost::handle(const HttpRequest &r, const HttpResponderPtr &responder)
{
    using Route = RequestDecision::Route;
    // The decision uses only host, method, path and query; the body and headers are read later by
    // the serve methods.
    const RequestDecision d = decideRequest(HostRequest { r.host, r.method, r.path, r.query }, m_layout);
    switch (d.route) {
    case Route::Refuse:
        // The Allow header is added only when the decision names allowed methods.
        responder->send(d.status, "text/plain; charset=utf-8", d.text + '\n',
            d.allow.isEmpty() ? HttpHeaders() : HttpHeaders { { "Allow", d.allow } });
        return;
    case Route::Configuration:
        serveConfiguration(d.target, responder);
        return;
    case Route::CatalogueFile:
        serveCatalogueFile(d, responder);
        return;
    case Route::DatedListing:
        // The listing is asked for with today's date; without one the answer is 404.
        if (const std::optional<QByteArray> listing = m_index->dateListing(d.day, QDate::currentDate()))
            responder->send(200, kJson, *listing);
        else
            responder->sendText(404, "no listing for that day");
        return;
    case Route::Mark:
        serveMark(r, d.target, responder);
        return;
    case Route::Search:
        serveSearch(r, responder);
        return;
    case Route::ShortLink:
        serveShortLink(r, d.target, responder);
        return;
    case Route::SharePage:
        serveSharePage(r, d.target, responder);
        return;
    case Route::EpisodePage:
        if (const CatalogIndex::Page *page = m_index->page(d.target))
            responder->send(200, kHtml, HostPages::episodePage(*page));
        else
            responder->sendText(404, "no such page");
        return;
    case Route::Image:
        // The PNG is made again for each request and served with byte ranges.
        serveFileBytes(m_images->png(d.target, m_index->imageName(d.target)), "image/png", r, responder);
        return;
    case Route::Audio:
        serveAudio(d.target, r, responder);
        return;
    case Route::Live:
        // The responder is handed to the live broadcast, which answers from then on.
        m_live->addListener(responder);
        return;
    case Route::WebPage:
        responder->send(200, kHtml, HostPages::webPage(d.target));
        return;
    }
}

void CatalogHost::serveConfiguration(const QString &file, const HttpResponderPtr &responder)
{
    // The version is 1 on the default port and the port number otherwise, for example
    // {"cdnVersion":9000}.
    if (file.endsWith(QLatin1String("-version.json"))) {
        // A new port is a new configuration: the app downloads it again.
        const qint64 version = m_publicPort == 8443 ? 1 : m_publicPort;
        responder->send(200, kJson, "{\"cdnVersion\":" + QByteArray::number(version) + "}");
        return;
    }
    // Member order as the configuration record declares it.
    QByteArray body = "{";
    bool first = true;
    // The object is written by hand because QJsonObject would sort the keys alphabetically. Each
    // listed name must be known to GlobalCdnConfig::byName(), because its result is dereferenced.
    for (const char *name : { "audio", "wlmAudio", "albumAudio", "recentAudio", "bibleAudio", "vdlAudio", "crvnAudio",
             "kesotgAudio", "shareAudioUrl", "json", "albumJson", "html", "img", "tinyUrl", "webAppUrl", "dtUrl" }) {
        const GlobalCdnConfig::Setting *setting = GlobalCdnConfig::byName(QLatin1String(name));
        if (!first)
            body += ',';
        first = false;
        // A one-element array serialises as ["…"]; dropping the brackets leaves a correctly
        // escaped JSON string, so "audio" becomes "audio" with its quotes.
        body += QJsonDocument(QJsonArray { QLatin1String(name) }).toJson(QJsonDocument::Compact).mid(1).chopped(1)
            + ':'
            + QJsonDocument(QJsonArray { m_settings.*(setting->member) }).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    body += '}';
    responder->send(200, kJson, body);
}

void CatalogHost::serveCatalogueFile(const RequestDecision &d, const HttpResponderPtr &responder)
{
    // Cached files are never reloaded, so edits on disk are seen only after a restart.
    auto cached = m_files.constFind(d.cacheKey);
    if (cached != m_files.constEnd()) {
        responder->send(200, kJson, *cached);
        return;
    }
    QFile file(d.target);
    // The folder is the root plus the first segment of the cache key, for example "albums/7.json"
    // gives root/albums.
    const QDir folder(m_options.root + QLatin1Char('/') + d.cacheKey.section(QLatin1Char('/'), 0, 0));
    // Plain names cannot leave the folder; check once more on the real path,
    // past any link.
    const QString real = QFileInfo(file).canonicalFilePath();
    // A missing file has an empty canonical path. The trailing '/' keeps a sibling such as
    // "albums2" from passing as "albums".
    if (real.isEmpty() || folder.canonicalPath().isEmpty() || !real.startsWith(folder.canonicalPath() + QLatin1Char('/'))
        || !file.open(QIODevice::ReadOnly)) {
        responder->sendText(404, "no such catalogue file");
        return;
    }
    const QByteArray body = file.readAll();
    m_files.insert(d.cacheKey, body);
    responder->send(200, kJson, body);
}

void CatalogHost::serveMark(const HttpRequest &r, const QString &path, const HttpResponderPtr &responder)
{
    // An unknown path gets 404 before the method is checked.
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
    // A value passes when it is a number with no fraction: 3.0 passes, while 3.5 and "3" fail.
    const auto isInt = [](const QJsonValue &v) { return v.isDouble() && v.toDouble() == double(v.toInteger()); };
    // A body that is not an object yields an empty object and fails the test.
    if (!doc.isObject() || !isInt(o.value(QLatin1String("appType")))
        || (songMark && !isInt(o.value(QLatin1String("songId"))))) {
        responder->sendText(400, songMark ? "expected a JSON object with integer appType and songId"
                                          : "expected a JSON object with an integer appType");
        return;
    }
    MarkStore::Mark mark;
    mark.kind = *kind;
    mark.received = QDateTime::currentDateTimeUtc();
    // What is stored is the object serialised again in compact form, not the raw body.
    mark.body = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (songMark) {
        mark.songId = o.value(QLatin1String("songId")).toInteger();
        // Optional ids and the title are kept only when they have the right type; otherwise they
        // are ignored.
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
    // The '+' signs are turned into %20 before decoding, so "filter=John+3" searches "John 3",
    // while an escaped %2B stays a plus.
    query.replace(QLatin1Char('+'), QStringLiteral("%20"));
    const QString filter = QUrlQuery(query).queryItemValue(QStringLiteral("filter"), QUrl::FullyDecoded);
    QJsonArray albums, artists;
    // At most 50 albums and 50 artists are returned; songs and albumSongs are always empty.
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
        // A missing or non-string fullUrl reads as empty and gets 400.
        const QString full = o.value(QLatin1String("fullUrl")).toString();
        // Share page addresses carry their parameters unencoded; read them as
        // a browser would. Only web addresses: a short link leads nowhere else.
        const QUrl url(full, QUrl::TolerantMode);
        if (full.isEmpty() || full.size() > 16 * 1024 || !url.isValid() || url.host().isEmpty()
            || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
            responder->sendText(400, "expected {\"fullUrl\": an http or https address}");
            return;
        }
        // An empty code means the mark store could not store one.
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
    // Only 1 to 32 ASCII letters or digits are looked up; any other shape is 404 without a lookup.
    static const QRegularExpression codeShape(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    const std::optional<QString> full
        = codeShape.match(rest).hasMatch() ? m_marks->fullUrlFor(rest) : std::optional<QString>();
    if (!full) {
        responder->sendText(404, "no such short link");
        return;
    }
    // The Location is the stored address re-encoded by QUrl, and the body is a redirect page for
    // clients that show it.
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
        // Missing parameters become empty strings in the share page.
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
    // Responses may be cached for one week (604800 s).
    HttpHeaders headers { { "Accept-Ranges", "bytes" }, { "Cache-Control", "public, max-age=604800" } };
    // decideRange() reads the Range header against the size; a Part has inclusive first and last
    // offsets.
    const ByteRange range = decideRange(r.header("Range"), bytes.size());
    switch (range.kind) {
    case ByteRange::Kind::Whole:
        responder->send(200, type, bytes, headers);
        return;
    case ByteRange::Kind::Unsatisfiable:
        headers.append({ "Content-Range", "bytes */" + QByteArray::number(bytes.size()) });
        responder->send(416, "text/plain; charset=utf-8", "range not satisfiable\n", headers);
        return;
    case ByteRange::Kind::Part:
        headers.append({ "Content-Range",
            "bytes " + QByteArray::number(range.first) + '-' + QByteArray::number(range.last) + '/'
                + QByteArray::number(bytes.size()) });
        // The length is last - first + 1 because both ends are inclusive: bytes=0-99 sends 100
        // bytes.
        responder->send(206, type, bytes.mid(range.first, range.last - range.first + 1), headers);
        return;
    }
}

void CatalogHost::serveAudio(const QString &key, const HttpRequest &r, const HttpResponderPtr &responder)
{
    // The cache returns a pointer that stays valid until the next insert.
    if (QByteArray *bytes = m_audioBytes.object(key)) {
        serveFileBytes(*bytes, "audio/mpeg", r, responder);
        return;
    }
    // The key must name an audio entry, because the index result is dereferenced.
    const CatalogIndex::Audio audio = *m_index->audio(key);
    QPointer<CatalogHost> self(this);
    // The callback may run before fetch returns, when the file already exists, or later. Once the
    // host is gone it sends nothing.
    const bool taken = m_audio->fetch(key, audio, [self, key, r, responder](const QString &path, const QString &error) {
        if (!self)
            return;
        QFile file(path);
        if (!error.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            // The 503 answer includes the error text.
            responder->sendText(503, "the audio could not be made: " + error.toUtf8());
            return;
        }
        // The bytes are served before they are inserted, because QCache deletes at once an object
        // whose cost exceeds its limit. The cost is in kilobytes, at least 1.
        auto *bytes = new QByteArray(file.readAll());
        self->serveFileBytes(*bytes, "audio/mpeg", r, responder);
        self->m_audioBytes.insert(key, bytes, std::max<qsizetype>(1, bytes->size() / 1024));
    });
    // The line is full, so the client is told to retry after 10 seconds.
    if (!taken)
        responder->send(503, "text/plain; charset=utf-8", "too much audio is being made; try again shortly\n",
            { { "Retry-After", "10" } });
}
