/*
 * Builds queue entries from two JSON record shapes: the app's own episode records and the official
 * sermon records. Each shape is read against its fixed key set. The stored address is resolved to
 * a playable path through the host settings and the given clock, and a failing resolution is
 * reported with the key it came from.
 */
#include "song.h"

#include "json/json_reader.h"

#include <charconv>
#include <string>

namespace {

// The path error names the key its address came from, like a format error.
QString resolveOrFail(std::string_view key, auto &&resolve)
{
    // Only PathResolutionError is caught, and its message gains the key in front, e.g. key "path":
    // followed by the inner message; any other exception passes through unchanged.
    try {
        return resolve();
    } catch (const PathResolutionError &e) {
        throw PathResolutionError("key \"" + std::string(key) + "\": " + e.what());
    }
}

// An optional sign and decimal digits, nothing else (no spaces, no hex).
qint64 parseDecimalText(std::string_view key, std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    // Rejects empty text, a lone "+", and "+-5", where removing the plus would leave a minus that
    // from_chars accepts.
    if (digits.empty() || (digits.front() == '-' && text.front() == '+'))
        json::ObjectReader::fail(key, "text is not a decimal integer");
    qint64 value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For example "9223372036854775808" does not fit in qint64.
    if (ec == std::errc::result_out_of_range)
        json::ObjectReader::fail(key, "decimal integer out of range");
    // Trailing text such as "12 " or "0x1A" (parsed as 0, stopping at x) leaves end short of the
    // text's end.
    if (ec != std::errc() || end != digits.data() + digits.size())
        json::ObjectReader::fail(key, "text is not a decimal integer");
    return value;
}

// Episode lists run to thousands of records: each record's members are
// walked once for all the keys below.
const json::KeySet kSongKeys { "path", "wx", "id", "chapterId", "bookId", "bookType", "artistId", "artistName",
    "downUrl", "html", "size", "time", "title", "albumId", "albumName", "albumtitle", "textContent",
    "hasAlbumHtml", "hasArtistHtml" };
const json::KeySet kOfficialKeys { "url", "sermon_id", "series_title", "sermon_publish_up", "sermon_notes",
    "avatar_sq", "hasAlbumHtml", "hasArtistHtml" };

} // namespace

// wx is read before the path is resolved because resolveSongPath takes it; only the resolved
// address is kept.
Song Song::fromJson(simdjson::dom::element el, const CdnSettings &cdn, const ResolveNow &now)
{
    const json::ObjectReader r(el, kSongKeys);
    Song s;
    const QString stored = r.requireString("path");
    s.wx = r.optionalString("wx");
    s.path = resolveOrFail("path", [&] { return resolveSongPath(stored, s.wx, cdn, now); });
    s.id = r.requireInt("id");
    s.chapterId = r.optionalInt("chapterId");
    s.bookId = r.optionalInt("bookId");
    (void)r.optionalInt("bookType");
    s.artistId = r.optionalInt("artistId");
    s.artistName = r.optionalString("artistName");
    (void)r.optionalStringView("downUrl");
    s.html = r.optionalString("html");
    (void)r.optionalStringView("size");
    s.time = r.optionalString("time");
    s.title = r.optionalString("title");
    s.albumId = r.optionalInt("albumId");
    s.albumName = r.optionalString("albumName");
    s.albumtitle = r.optionalString("albumtitle");
    s.textContent = r.optionalString("textContent");
    s.hasAlbumHtml = r.optionalBool("hasAlbumHtml");
    s.hasArtistHtml = r.optionalBool("hasArtistHtml");
    return s;
}

// Maps the official names: series_title becomes artistName, sermon_notes the title and
// sermon_publish_up the time. All of these are required; only the two html flags may be absent.
Song Song::fromJsonKESOfficial(simdjson::dom::element el, const CdnSettings &cdn, const ResolveNow &now)
{
    const json::ObjectReader r(el, kOfficialKeys);
    Song s;
    const QString url = r.requireString("url");
    s.path = resolveOrFail("url", [&] { return getPathFromCdnConfig(url, cdn, now); });
    // The id arrives as text, e.g. "1024", and becomes the integer 1024.
    s.id = parseDecimalText("sermon_id", r.requireStringView("sermon_id"));
    s.artistName = r.requireString("series_title");
    (void)r.requireStringView("url");
    s.time = r.requireString("sermon_publish_up");
    s.title = r.requireString("sermon_notes");
    s.avatarSq = r.requireString("avatar_sq");
    s.hasAlbumHtml = r.optionalBool("hasAlbumHtml");
    s.hasArtistHtml = r.optionalBool("hasArtistHtml");
    return s;
}
