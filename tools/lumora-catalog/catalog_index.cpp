/*
 * Builds in-memory lookup tables from the catalogue's JSON: audio titles keyed by host and path
 * (or by host and media id), share-page texts, image names, and the visible programmes and albums
 * used for search. The constructor reads programmes first, then album lists, then song lists from
 * bundled resources and from the root tree, and finally registers the audio of the dated listings
 * around today. Read and parse failures are collected in m_problems instead of stopping the load.
 * Pointers from audio() and page() point into QHash storage and stay valid only until the next
 * insertion into that hash, which dateListing() also performs.
 */
#include "catalog_index.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QUrlQuery>

#include "config/deployment.h"
#include "models/song.h"
#include "json/json_reader.h"
#include "utils/path_resolution.h"
#include "utils/song_html.h"

namespace {

const char *const kSongAssets[] = { "vdl_otg_songs.json", "kes_otg_songs.json", "crvn_songs.json",
    "dp_all_songs.json", "bible_verdell_songs.json", "bible_esv_songs.json", "bible_xiju_songs.json" };
// Bundled album lists are read before the root tree's, and readAlbums keeps the first copy of an
// id, so a bundled album wins over a folder album with the same id.
const char *const kAlbumAssets[]
    = { "albums_crvn.json", "albums_other.json", "bible_verdell_albums.json", "bible_esv_albums.json",
          "bible_xiju_albums.json" };

// Daily episodes go to the recent or the older audio host by their age on
// the day the app parses them; serve both so a list parsed yesterday still
// plays today.
const ResolveNow kAges[] = { std::nullopt, QDateTime(QDate(2000, 1, 1), QTime(0, 0)),
    QDateTime(QDate(2200, 1, 1), QTime(0, 0)) };

// Uses Qt's rich-text parser to drop the markup, so share-page text is searchable as plain words.
QString plainText(const QString &html)
{
    return QTextDocumentFragment::fromHtml(html).toPlainText().trimmed();
}

// Gives nullopt both when the key is missing and when it holds something other than a string.
std::optional<QString> str(simdjson::dom::element el, const char *key)
{
    std::string_view v;
    if (el[key].get_string().get(v) == simdjson::SUCCESS)
        return json::toQString(v);
    return std::nullopt;
}

// Gives nullopt when the key is missing or its value is not an integer that fits in 64 bits.
std::optional<qint64> integer(simdjson::dom::element el, const char *key)
{
    int64_t v;
    if (el[key].get_int64().get(v) == simdjson::SUCCESS)
        return v;
    return std::nullopt;
}

} // namespace

CatalogIndex::CatalogIndex(const QString &root, const CdnSettings &settings)
    : m_root(root)
    , m_settings(settings)
{
    // Must come first: it fills m_feedProgrammes, which the dated listings at the end of the
    // constructor walk.
    readProgrammes();

    // QHash::insert replaces values, so a category image overrides a programme's name for the same
    // path. A missing resource yields empty bytes, an empty array and no entries, with the failure
    // recorded by readFile.
    const QByteArray categories = readFile(QStringLiteral(":/assets/albumCategory.json"));
    const QJsonArray categoryList = QJsonDocument::fromJson(categories).array();
    for (const QJsonValue &v : categoryList) {
        const QJsonObject c = v.toObject();
        // The leading slash makes the key match a request path such as "/x.png".
        if (c.value(QLatin1String("image")).isString())
            m_imageNames.insert(QLatin1Char('/') + c.value(QLatin1String("image")).toString(),
                c.value(QLatin1String("name")).toString());
    }

    for (const char *name : kAlbumAssets)
        readAlbums(readFile(QStringLiteral(":/assets/") + QLatin1String(name)), QLatin1String(name));
    QDir albums(m_root + QStringLiteral("/albums"));
    const QStringList albumFiles = albums.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    // "12.json" holds one album's episodes and is read as songs. "albums_crvn.json" is an album
    // list. "bible_esv_albums.json" is an archive. The branches are tested in that order, so a
    // name matching two of them takes the first.
    static const QRegularExpression albumEpisodes(QStringLiteral("^\\d+\\.json$"));
    for (const QString &name : albumFiles) {
        const QByteArray body = readFile(albums.filePath(name));
        if (albumEpisodes.match(name).hasMatch())
            readSongs(body, QStringLiteral("albums/") + name);
        else if (name.startsWith(QLatin1String("albums_")))
            readAlbums(body, QStringLiteral("albums/") + name);
        else if (name.endsWith(QLatin1String("_albums.json"))) {
            // An archive: its albums are searchable like any other.
            const QJsonArray entries = QJsonDocument::fromJson(body).array();
            // Each archive entry's "albums" array is re-serialised so readAlbums can parse it. An
            // entry without one becomes "[]" and adds nothing.
            for (const QJsonValue &entry : entries)
                readAlbums(QJsonDocument(entry.toObject().value(QLatin1String("albums")).toArray()).toJson(),
                    QStringLiteral("albums/") + name);
        }
    }

    for (const char *name : kSongAssets)
        readSongs(readFile(QStringLiteral(":/assets/") + QLatin1String(name)), QLatin1String(name));
    QDir songs(m_root + QStringLiteral("/songs"));
    for (const QString &name : songs.entryList({ QStringLiteral("all_*_songs.json") }, QDir::Files, QDir::Name))
        readSongs(readFile(songs.filePath(name)), QStringLiteral("songs/") + name);

    // Today's window of date listings, so their audio answers even before
    // the app has asked for the listing itself.
    const QDate today = QDate::currentDate();
    // With day = today - i and i running from -1 to kDateWindowDays + 1, the loop covers tomorrow
    // back to exactly the oldest day dateListing accepts. The JSON is discarded; only the audio it
    // registers is kept.
    for (int i = -1; i <= kDateWindowDays + 1; ++i)
        dateListing(today.addDays(-i), today.addDays(1));

    // Inserted last, so this name replaces any earlier one for the same path.
    m_imageNames.insert(QStringLiteral("/qvsn.png"), QStringLiteral("Lumora"));
}

// On failure it records "path: reason" and returns empty bytes. readSongs then skips quietly,
// while readAlbums adds a second "not a JSON array" line.
QByteArray CatalogIndex::readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_problems << QStringLiteral("%1: %2").arg(path, f.errorString());
        return QByteArray();
    }
    return f.readAll();
}

void CatalogIndex::readProgrammes()
{
    const QString path = m_root + QStringLiteral("/albums/artist.json");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(readFile(path), &error);
    if (!doc.isArray()) {
        m_problems << QStringLiteral("%1: not a JSON array (%2)").arg(path, error.errorString());
        return;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject a = v.toObject();
        const QString shortName = a.value(QLatin1String("shortName")).toString();
        const QString name = a.value(QLatin1String("name")).toString();
        // Both image names are recorded before the hidden check, so a hidden programme still names
        // its artwork.
        if (!shortName.isEmpty())
            m_imageNames.insert(QLatin1Char('/') + shortName + QStringLiteral(".png"), name);
        if (a.value(QLatin1String("artMedium")).isString())
            m_imageNames.insert(QLatin1Char('/') + a.value(QLatin1String("artMedium")).toString(), name);
        // The mere presence of "hidden" excludes a programme, whatever its value.
        if (a.contains(QLatin1String("hidden")))
            continue;
        m_artists.append(a);
        // Only programmes with ids above 2000 get daily listings.
        if (a.value(QLatin1String("id")).toInteger() > 2000)
            m_feedProgrammes.append(a);
    }
    // Sorting by id fixes each programme's position, which dateListing turns into the two-digit
    // suffix of sermon_id.
    std::sort(m_feedProgrammes.begin(), m_feedProgrammes.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(QLatin1String("id")).toInteger() < b.value(QLatin1String("id")).toInteger();
    });
}

void CatalogIndex::readAlbums(const QByteArray &text, const QString &source)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (!doc.isArray()) {
        m_problems << QStringLiteral("%1: not a JSON array (%2)").arg(source, error.errorString());
        return;
    }
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject album = v.toObject();
        const qint64 id = album.value(QLatin1String("id")).toInteger(-1);
        // A missing or non-integer id reads as -1 and is skipped. m_albumIds serves as a set, so
        // the first album seen with a given id is the one kept.
        if (id < 0 || album.contains(QLatin1String("hidden")) || m_albumIds.contains(id))
            continue;
        m_albumIds.insert(id, true);
        m_albums.append(album);
    }
}

void CatalogIndex::readSongs(const QByteArray &text, const QString &source)
{
    if (text.isEmpty())
        return;
    try {
        // Parse errors throw and are caught below, so one broken song file only adds a line to
        // m_problems.
        const auto doc = json::Document::parse(text);
        json::forEachObject(doc->root(), [&](simdjson::dom::element el) {
            Audio audio;
            // sermon_notes is consulted only when "title" is absent. An empty "title" string is
            // taken here and then replaced by albumName, or by "Lumora" when that is absent too.
            audio.title = str(el, "title").value_or(str(el, "sermon_notes").value_or(QString()));
            if (audio.title.isEmpty())
                audio.title = str(el, "albumName").value_or(QStringLiteral("Lumora"));
            const std::optional<qint64> bookType = integer(el, "bookType");
            // Bible entries carry bookType. Book and chapter default to 0, and bookType 6 marks
            // the English text.
            if (bookType) {
                audio.bibleBook = int(integer(el, "bookId").value_or(0));
                audio.bibleChapter = int(integer(el, "chapterId").value_or(0));
                audio.english = *bookType == 6;
            }
            // A string "url" selects the official parser for this entry.
            const bool official = str(el, "url").has_value();
            // Each entry is resolved once per age, so its audio is keyed under every host it could
            // be sent to. Share pages come only from the nullopt pass.
            for (const ResolveNow &age : kAges) {
                const Song song = official ? Song::fromJsonKESOfficial(el, m_settings, age)
                                           : Song::fromJson(el, m_settings, age);
                addSongAudio(song.path, audio);
                if (age)
                    continue;
                const QString page = getHtmlUrl(song, m_settings);
                if (page.isEmpty())
                    continue;
                const QUrl url(page);
                Page p;
                p.title = song.title.value_or(audio.title);
                p.programme = song.artistName.value_or(QString());
                p.album = song.albumName.value_or(QString());
                p.time = song.time.value_or(QString());
                p.text = plainText(song.textContent.value_or(QString()));
                // The page uses the same key form as audio: lowercased host and fully decoded
                // path.
                m_pages.insert(keyOf(url.host().toLower(), url.path(QUrl::FullyDecoded)), p);
            }
        });
    } catch (const std::exception &e) {
        m_problems << QStringLiteral("%1: %2").arg(source, QString::fromUtf8(e.what()));
    }
}

void CatalogIndex::addSongAudio(const QString &address, const Audio &audio)
{
    const QUrl url(address);
    // Relative or unparsable addresses are dropped, because a key needs a host. A later song with
    // the same key replaces the earlier audio.
    if (!url.isValid() || url.host().isEmpty())
        return;
    const QString host = url.host().toLower();
    const QString path = url.path(QUrl::FullyDecoded);
    // Voice addresses share one path; the episode is in the query.
    if (path == QLatin1String(kVoicePath)) {
        // A voice address without a mediaid registers nothing.
        const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("mediaid"), QUrl::FullyDecoded);
        if (!id.isEmpty())
            m_audio.insert(voiceKeyOf(host, id), audio);
        return;
    }
    m_audio.insert(keyOf(host, path), audio);
}

const CatalogIndex::Audio *CatalogIndex::audio(const QString &key) const
{
    const auto it = m_audio.constFind(key);
    return it == m_audio.constEnd() ? nullptr : &*it;
}

const CatalogIndex::Page *CatalogIndex::page(const QString &key) const
{
    const auto it = m_pages.constFind(key);
    return it == m_pages.constEnd() ? nullptr : &*it;
}

QString CatalogIndex::imageName(const QString &path) const
{
    const auto it = m_imageNames.constFind(path);
    // A name mapped to an empty string falls through to the file name.
    if (it != m_imageNames.constEnd() && !it->isEmpty())
        return *it;
    // An address the catalogue does not name: draw its file name.
    QString stem = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    // "/img/a.b.png" gives "a.b". A stem without a dot is kept whole, and a path without a slash
    // starts at index 0.
    stem.truncate(stem.lastIndexOf(QLatin1Char('.')) < 0 ? stem.size() : stem.lastIndexOf(QLatin1Char('.')));
    return stem;
}

namespace {
// A case-insensitive substring match on name or shortName.
bool matches(const QJsonObject &o, const QString &filter)
{
    for (const char *key : { "name", "shortName" }) {
        if (o.value(QLatin1String(key)).toString().contains(filter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

QList<QJsonObject> CatalogIndex::searchArtists(const QString &filter, int limit) const
{
    QList<QJsonObject> out;
    // A blank filter returns nothing rather than every entry.
    if (filter.trimmed().isEmpty())
        return out;
    for (const QJsonObject &a : m_artists) {
        if (!matches(a, filter.trimmed()))
            continue;
        // The search answer's own form: "onWord", and artwork and category always there.
        QJsonObject r;
        r.insert(QStringLiteral("id"), a.value(QLatin1String("id")));
        r.insert(QStringLiteral("name"), a.value(QLatin1String("name")));
        if (a.contains(QLatin1String("oneword")))
            r.insert(QStringLiteral("onWord"), a.value(QLatin1String("oneword")));
        // A missing artMedium becomes "" and a missing category becomes 0, so these fields are
        // always present in the answer.
        r.insert(QStringLiteral("artMedium"), a.value(QLatin1String("artMedium")).toString());
        r.insert(QStringLiteral("artistCategoryId"), a.value(QLatin1String("artistCategoryId")).toInteger(0));
        r.insert(QStringLiteral("shortName"), a.value(QLatin1String("shortName")));
        if (a.value(QLatin1String("cbox")).isString())
            r.insert(QStringLiteral("cbox"), a.value(QLatin1String("cbox")));
        if (a.value(QLatin1String("past")).isBool())
            r.insert(QStringLiteral("past"), a.value(QLatin1String("past")));
        out.append(r);
        // The limit is checked after appending, so a limit of 0 or less still returns one match.
        if (out.size() >= limit)
            break;
    }
    return out;
}

QList<QJsonObject> CatalogIndex::searchAlbums(const QString &filter, int limit) const
{
    QList<QJsonObject> out;
    if (filter.trimmed().isEmpty())
        return out;
    for (const QJsonObject &a : m_albums) {
        if (!matches(a, filter.trimmed()))
            continue;
        QJsonObject r;
        // Only keys that are present and not null are copied.
        for (const char *key : { "id", "name", "shortName", "artistId", "artistName", "songCount", "pdf" }) {
            if (a.contains(QLatin1String(key)) && !a.value(QLatin1String(key)).isNull())
                r.insert(QLatin1String(key), a.value(QLatin1String(key)));
        }
        out.append(r);
        if (out.size() >= limit)
            break;
    }
    return out;
}

std::optional<QByteArray> CatalogIndex::dateListing(const QDate &day, const QDate &today)
{
    // The accepted days run from today minus (kDateWindowDays + 1) up to tomorrow. Anything else,
    // or an invalid date, gives nullopt.
    if (!day.isValid() || day > today.addDays(1) || day < today.addDays(-(kDateWindowDays + 1)))
        return std::nullopt;
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so index 0 is never used.
    static const char *const weekdays[] = { "", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
    const QString bucket = Deployment::value("daily-audio-bucket-host");
    QJsonArray list;
    int n = 0;
    for (const QJsonObject &programme : m_feedProgrammes) {
        ++n;
        const QString code = programme.value(QLatin1String("shortName")).toString();
        const QString name = programme.value(QLatin1String("name")).toString();
        // The file name is the programme's shortName followed by the day as yyMMdd.
        const QString url = QStringLiteral("https://%1/%2%3.mp3").arg(bucket, code, day.toString(QStringLiteral("yyMMdd")));
        QJsonObject e;
        e.insert(QStringLiteral("url"), url);
        // The day as yyyyMMdd plus the programme's 1-based position, zero-padded. The third
        // programme ends in "03".
        e.insert(QStringLiteral("sermon_id"), day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        e.insert(QStringLiteral("series_title"), name);
        e.insert(QStringLiteral("sermon_publish_up"), day.toString(Qt::ISODate));
        const QString title = QStringLiteral("%1 · %2月%3日 %4")
                                  .arg(name)
                                  .arg(day.month())
                                  .arg(day.day())
                                  .arg(QString::fromUtf8(weekdays[day.dayOfWeek()]));
        e.insert(QStringLiteral("sermon_notes"), title);
        e.insert(QStringLiteral("avatar_sq"), QStringLiteral("https://%1/%2.png").arg(m_settings.img, code));
        list.append(e);
        Audio audio;
        audio.title = title;
        // Registers the episode's audio under each age's resolved address, matching how readSongs
        // keys song audio.
        for (const ResolveNow &age : kAges)
            addSongAudio(getPathFromCdnConfig(url, m_settings, age), audio);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}
