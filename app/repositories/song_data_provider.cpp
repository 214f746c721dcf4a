/*
 * Loads episode lists in two ways: from bundled asset files, parsed on a worker thread against a
 * snapshot of the CDN settings, or from the catalogue hosts through remote_list, where an empty
 * answer yields an empty list. fetchSongsOnline picks the source by programme id. 1000 gets the
 * built-in live-stream episode and 49 the bundled list. Ids above 2000 get the id-keyed official
 * feed, and every other id gets a list keyed by the encoded short name, reversed before it is
 * returned.
 */
#include "song_data_provider.h"

#include <QDebug>

#include <algorithm>

#include "bloc/asset_bundle.h"
#include "config/deployment.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"
#include "repositories/remote_list.h"

QList<Song> parseSong(const QByteArray &text, const CdnSettings &cdn)
{
    return asset_list::parse<Song>(
        text, [&cdn](simdjson::dom::element el) { return Song::fromJson(el, cdn); });
}

Song liveStreamSong()
{
    Song s;
    s.time = QStringLiteral("");
    s.title = QStringLiteral("Sennet");
    s.artistId = 1000;
    s.artistName = QStringLiteral("Sennet");
    // The stream address comes from the deployment settings, not from any catalogue file.
    s.path = Deployment::value("live-stream");
    s.id = 99999999;
    return s;
}

namespace {

QCoro::Task<QList<Song>> fetchAssetSongs(QString key)
{
    const QByteArray text = co_await AssetBundle::loadString(std::move(key));
    // The snapshot is taken here, before the hop to the worker, so parseSong reads only its own
    // copy of the settings.
    const CdnSettings cdn = GlobalCdnConfig::snapshot();
    co_return co_await runInBackground(&parseSong, text, cdn);
}

} // namespace

QCoro::Task<QList<Song>> SongDataProvider::fetchSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/vdl_otg_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchKesotgSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/kes_otg_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchCrvnSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/crvn_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchDpSongsFromAssets()
{
    return fetchAssetSongs(QStringLiteral("assets/dp_all_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchBibleXijuSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/bible_xiju_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchBibleEsvSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/bible_esv_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchBibleVdlSongs()
{
    return fetchAssetSongs(QStringLiteral("assets/bible_verdell_songs.json"));
}

QCoro::Task<QList<Song>> SongDataProvider::fetchAlbumSongsOnline(qint64 albumId)
{
    // E.g. album 42 requests /42.json on the albumJson host.
    const QString path = QStringLiteral("/%1.json").arg(albumId);
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(GlobalCdnConfig::settings().albumJson, path);
    const HttpBody body = co_await std::move(request);
    auto songs
        = remote_list::parseAnswer<Song>(body, [](simdjson::dom::element el) { return Song::fromJson(el); });
    // An empty answer (no body, null, or an empty value) becomes an empty list rather than an
    // error.
    co_return songs ? *songs : QList<Song>();
}

QCoro::Task<QList<Song>> SongDataProvider::fetchSongsOnline(Artist artist)
{
    // Checked before 49 and before the id-keyed rule; the returned list holds exactly one episode
    // and no request is made.
    if (artist.id == 1000)
        co_return QList<Song> { liveStreamSong() };
    if (artist.id == 49)
        co_return co_await fetchDpSongsFromAssets();
    qDebug() << "episodes of programme" << artist.id << artist.shortName;
    // The official feed and the date programmes are keyed by id.
    const bool official = artist.id > 2000;
    // E.g. id 2005 gives /all_2005_songs.json, while a short name "a b" gives
    // /all_a%20b_songs.json.
    const QString key = official ? QString::number(artist.id) : remote_list::fileKey(artist.shortName);
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(
        GlobalCdnConfig::settings().json, QStringLiteral("/all_") + key + "_songs.json");
    const HttpBody body = co_await std::move(request);
    if (official) {
        auto songs = remote_list::parseAnswer<Song>(
            body, [](simdjson::dom::element el) { return Song::fromJsonKESOfficial(el); });
        co_return songs ? *songs : QList<Song>();
    }
    auto songs
        = remote_list::parseAnswer<Song>(body, [](simdjson::dom::element el) { return Song::fromJson(el); });
    if (!songs)
        co_return QList<Song>();
    // The file holds the newest episode last, so reversing puts the newest first; the official
    // feed above keeps file order.
    std::reverse(songs->begin(), songs->end());
    co_return *songs;
}
