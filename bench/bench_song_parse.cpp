// Parsing an episode list with address resolution: 10,000 episodes whose
// stored addresses mix every generation the catalogue holds (daily bucket,
// legacy mirrors, broadcaster hosts, Bible editions, WeChat voices).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <optional>
#include <stdexcept>

#include "config/global_cdn_config.h"
#include "models/song.h"
#include "json/json_reader.h"
#include "utils/parse_list.h"
#include "utils/path_resolution.h"

namespace {

// The number of records in the generated list, and the multiplier for the items-processed figures.
constexpr int kSongs = 10000;

// Gives one address per kind, built from the hosts and prefixes PathRoles holds, so the list
// follows whatever those roles are set to. The last entry's host is named by no role.
QStringList addressKinds()
{
    const PathRoles &r = PathRoles::instance();
    const QString v = r.verdellBucketHost;
    const QString d = r.dailyAudioBucketHost;
    // There are twelve kinds. The Verdell entry has a space and non-ASCII characters in its file
    // name.
    return {
        "https://" + d + "/xy240301.mp3",
        "http://" + d + "/old/ab230101.mp3",
        r.mirrorRadioPrefix + "18/mm2018/a.mp3",
        r.mirrorEsvSnapshot + "esv_audio/01 Genesis/01.mp3",
        r.mirrorVerdellBibleSnapshot + "1 Old Testament/01/001.mp3",
        r.mirrorOrbisAlbumPrefix + "vol1/Hymns/h01.mp3",
        r.mirrorAlbumPrefix + "X/170101/Grace/g1.mp3",
        r.broadcasterDpPrefix2016 + "dp160101.mp3",
        "https://" + r.broadcasterSiteHost + "/wlm/2024/a.mp3",
        "https://" + v + "/songs/诗歌 第一首.mp3",
        "https://" + r.xinyibenBucketHost + "/XinYiBen/01/1.mp3",
        "https://elsewhere.example/plain.mp3",
    };
}

// Quotes text for JSON by escaping only '"' and '\' over the UTF-8 bytes. UTF-8 continuation and
// lead bytes are all at least 0x80, so non-ASCII text passes through unchanged. Control characters
// are left as they are.
QByteArray jsonString(const QString &s)
{
    QByteArray out = "\"";
    for (char c : s.toUtf8()) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// Record i takes address kinds[i % 12]. Every 25th record also carries a wx ending in its index,
// 400 in all. For example, record 25 takes kinds[1], the old daily path, and has a wx.
QByteArray songList()
{
    const QStringList kinds = addressKinds();
    QByteArray text = "[";
    for (int i = 0; i < kSongs; ++i) {
        if (i)
            text += ",\n";
        text += R"({"path": )" + jsonString(kinds[i % kinds.size()]);
        if (i % 25 == 0)
            text += R"(, "wx": "MzA5NjE2NTUyNl8yNjUwMjQwNDU5)" + QByteArray::number(i) + '"';
        text += R"(, "id": )" + QByteArray::number(i);
        // albumId cycles through 40 values, so many records share an album.
        text += R"(, "artistId": 12, "artistName": "每日灵粮", "albumId": )" + QByteArray::number(i % 40);
        text += R"(, "title": "第)" + QByteArray::number(i) + R"(集 恩典与真理", "time": "2024-03-01")";
        // The size and bookType members are present so the reader's checks on them are exercised.
        text += R"(, "size": "12.3MB", "bookType": 0, "hasAlbumHtml": true, "hasArtistHtml": false})";
    }
    return text + "]";
}

// The function-local static is built once on the first call, before any timed loop. All benchmarks
// then share the same text, so generating it is never timed.
const QByteArray &songText()
{
    static const QByteArray text = songList();
    return text;
}

void BM_ParseSongList(benchmark::State &state)
{
    const QByteArray &text = songText();
    // The snapshot is taken outside the loop, as in the reference, so both resolve against
    // identical settings.
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    for (auto _ : state) {
        // parseList walks the array and hands each element to Song::fromJson with the shared
        // settings.
        QList<Song> songs
            = json::parseList<Song>(text, [&](simdjson::dom::element el) { return Song::fromJson(el, cdn); });
        benchmark::DoNotOptimize(songs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
    // Throughput is measured against the generated text's size, so it can be set against
    // BM_ParseDocumentOnly's.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseSongList)->Unit(benchmark::kMillisecond);

// The JSON document alone, to see what the records and resolution add.
void BM_ParseDocumentOnly(benchmark::State &state)
{
    const QByteArray &text = songText();
    for (auto _ : state) {
        auto doc = json::Document::parse(text);
        // Touching the root keeps the parsed document from being optimised away.
        benchmark::DoNotOptimize(doc->root());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ParseDocumentOnly)->Unit(benchmark::kMillisecond);

// Reference: the same records and resolution from QJsonDocument, with the
// type checks a strict reader makes on each member.
std::optional<QString> jsonText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(key);
    return v.toString();
}
std::optional<qint64> jsonInt(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        throw std::runtime_error(key);
    return v.toInteger();
}
std::optional<bool> jsonBool(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        throw std::runtime_error(key);
    return v.toBool();
}

// Builds the same records from QJsonDocument. Here, wx is read before path because resolveSongPath
// takes it.
void BM_QJsonDocumentReference(benchmark::State &state)
{
    const QByteArray &text = songText();
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    for (auto _ : state) {
        const QJsonArray array = QJsonDocument::fromJson(text).array();
        QList<Song> songs;
        songs.reserve(array.size());
        for (const QJsonValue &v : array) {
            const QJsonObject o = v.toObject();
            Song s;
            s.wx = jsonText(o, "wx");
            s.path = resolveSongPath(*jsonText(o, "path"), s.wx, cdn);
            s.id = *jsonInt(o, "id");
            s.chapterId = jsonInt(o, "chapterId");
            s.bookId = jsonInt(o, "bookId");
            (void)jsonInt(o, "bookType");
            s.artistId = jsonInt(o, "artistId");
            s.artistName = jsonText(o, "artistName");
            (void)jsonText(o, "downUrl");
            s.html = jsonText(o, "html");
            (void)jsonText(o, "size");
            s.time = jsonText(o, "time");
            s.title = jsonText(o, "title");
            s.albumId = jsonInt(o, "albumId");
            s.albumName = jsonText(o, "albumName");
            s.albumtitle = jsonText(o, "albumtitle");
            s.textContent = jsonText(o, "textContent");
            s.hasAlbumHtml = jsonBool(o, "hasAlbumHtml");
            s.hasArtistHtml = jsonBool(o, "hasArtistHtml");
            songs.append(std::move(s));
        }
        benchmark::DoNotOptimize(songs.data());
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_QJsonDocumentReference)->Unit(benchmark::kMillisecond);

// Resolution alone, with no JSON and no wx, over the same twelve kinds in the same rotation as the
// list. Its figure shows how much of BM_ParseSongList is resolution.
void BM_ResolveAddresses(benchmark::State &state)
{
    const QStringList kinds = addressKinds();
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    for (auto _ : state) {
        for (int i = 0; i < kSongs; ++i)
            benchmark::DoNotOptimize(resolveSongPath(kinds[i % kinds.size()], std::nullopt, cdn));
    }
    state.SetItemsProcessed(state.iterations() * kSongs);
}
BENCHMARK(BM_ResolveAddresses)->Unit(benchmark::kMillisecond);

} // namespace

// BENCHMARK_MAIN supplies main, which runs every benchmark registered in this file.
BENCHMARK_MAIN();
