// Parsing the largest episode asset (a Bible edition's episodes, with
// address resolution) as a request does, next to a QJsonDocument reference
// that builds the same records with the same address resolution.

#include <benchmark/benchmark.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <stdexcept>

#include "bloc/asset_bundle.h"
#include "config/global_cdn_config.h"
#include "repositories/song_data_provider.h"
#include "utils/path_resolution.h"

namespace {

// The largest of the episode assets.
const QString kAsset = QStringLiteral("assets/bible_verdell_songs.json");

// Each iteration loads the asset and parses it with parseSong, so the timed figure covers the load
// as well as the parse and address resolution.
void BM_ParseEpisodeAsset(benchmark::State &state)
{
    // The CDN settings are taken once, before the timed loop, so every iteration resolves
    // addresses against the same snapshot and the snapshot's cost is not counted.
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    for (auto _ : state) {
        QList<Song> songs = parseSong(AssetBundle::load(kAsset), cdn);
        // DoNotOptimize on the list's data keeps the otherwise unused parse result from being
        // optimised away.
        benchmark::DoNotOptimize(songs.data());
    }
    // The byte count comes from one more load after the loop, outside the timing: iterations times
    // the asset's size in bytes.
    state.SetBytesProcessed(state.iterations() * AssetBundle::load(kAsset).size());
}
BENCHMARK(BM_ParseEpisodeAsset)->Unit(benchmark::kMillisecond);

// A missing or null member gives nullopt. A string gives its text. Any other type throws
// runtime_error carrying the key, e.g. "title": 5 throws "title".
std::optional<QString> optionalText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(key);
    return v.toString();
}

// QJsonValue cannot tell 12 from 12.0; the reference accepts both.
std::optional<qint64> optionalInt(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw std::runtime_error(key);
    // QJsonValue::toInteger gives the whole number for 12 or 12.0, but a value such as 12.5 yields
    // its default of 0 rather than an error.
    return v.toInteger();
}

std::optional<bool> optionalBool(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw std::runtime_error(key);
    return v.toBool();
}

// Parses the same loaded bytes with QJsonDocument and fills the same Song fields with the same
// resolution, so the two figures differ only in how the JSON is read.
void BM_QJsonDocumentReference(benchmark::State &state)
{
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(AssetBundle::load(kAsset));
        const QJsonArray array = doc.array();
        QList<Song> songs;
        songs.reserve(array.size());
        for (const QJsonValue &value : array) {
            const QJsonObject o = value.toObject();
            Song s;
            // Path and id are required: absent or null throws, while every other member may be
            // missing.
            const std::optional<QString> stored = optionalText(o, "path");
            if (!stored)
                throw std::runtime_error("path");
            // The wx member is read before the path is resolved, because resolveSongPath takes it.
            s.wx = optionalText(o, "wx");
            s.path = resolveSongPath(*stored, s.wx, cdn);
            const std::optional<qint64> id = optionalInt(o, "id");
            if (!id)
                throw std::runtime_error("id");
            s.id = *id;
            s.chapterId = optionalInt(o, "chapterId");
            s.bookId = optionalInt(o, "bookId");
            (void)optionalInt(o, "bookType");
            s.artistId = optionalInt(o, "artistId");
            s.artistName = optionalText(o, "artistName");
            (void)optionalText(o, "downUrl");
            s.html = optionalText(o, "html");
            (void)optionalText(o, "size");
            s.time = optionalText(o, "time");
            s.title = optionalText(o, "title");
            s.albumId = optionalInt(o, "albumId");
            s.albumName = optionalText(o, "albumName");
            s.albumtitle = optionalText(o, "albumtitle");
            s.textContent = optionalText(o, "textContent");
            s.hasAlbumHtml = optionalBool(o, "hasAlbumHtml");
            s.hasArtistHtml = optionalBool(o, "hasArtistHtml");
            songs.append(std::move(s));
        }
        benchmark::DoNotOptimize(songs.data());
    }
}
BENCHMARK(BM_QJsonDocumentReference)->Unit(benchmark::kMillisecond);

} // namespace

// BENCHMARK_MAIN supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
