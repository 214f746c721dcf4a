/*
 * Reads album lists either from bundled assets, parsed on a worker thread, or from two remote line
 * lists kept in a run-wide cache. The public fetchers return the helper's task directly, so the
 * cache reference and the literal label must stay valid until that task ends.
 */
#include "album_data_provider.h"

#include <QDebug>

#include "bloc/asset_bundle.h"
#include "config/global_cdn_config.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"
#include "repositories/catalogue_cache.h"
#include "repositories/remote_list.h"

QList<Album> parseAlbum(const QByteArray &text)
{
    return asset_list::parse<Album>(text, [](simdjson::dom::element el) { return Album::fromJson(el); });
}

namespace {

// Asset lists are never cached: each call loads and parses the file again.
QCoro::Task<QList<Album>> fetchAssetAlbums(QString key)
{
    const QByteArray text = co_await AssetBundle::loadString(std::move(key));
    co_return co_await runInBackground(&parseAlbum, text);
}

QCoro::Task<QList<Album>> fetchCachedAlbumsOnline(QList<Album> &cache, QString path, const char *line)
{
    // An empty cache means not yet loaded, so a list that arrived empty is requested again on the
    // next call.
    if (!cache.isEmpty()) {
        qDebug() << "albums of" << line << "from the cache:" << cache.size();
        // A copy: co_return of a non-const lvalue moves from it (QCoro's
        // forwarding return_value), which would empty the cache.
        co_return QList<Album>(cache);
    }
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(GlobalCdnConfig::settings().albumJson, path);
    const HttpBody body = co_await std::move(request);
    auto albums = remote_list::parseAnswer<Album>(
        body, [](simdjson::dom::element el) { return Album::fromJson(el); });
    // When parseAnswer gives no list the result is empty and the cache stays empty, so a later
    // call asks again.
    if (!albums)
        co_return QList<Album>();
    // Filled only after a parse that gave a list; e.g. 12 albums here make every later call return
    // those 12 without a request.
    cache = *albums;
    co_return *albums;
}

} // namespace

QCoro::Task<QList<Album>> AlbumDataProvider::fetchVdlAlbumsOnline()
{
    return fetchCachedAlbumsOnline(cachedVdlAlbums(), QStringLiteral("/albums_vdl_otg.json"), "vdl");
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchKesotgAlbumsOnline()
{
    return fetchCachedAlbumsOnline(cachedKesotgAlbums(), QStringLiteral("/albums_kes_otg.json"), "kesotg");
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchOtherAlbums()
{
    return fetchAssetAlbums(QStringLiteral("assets/albums_other.json"));
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchCrvnAlbums()
{
    return fetchAssetAlbums(QStringLiteral("assets/albums_crvn.json"));
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchBibleXijuAlbums()
{
    return fetchAssetAlbums(QStringLiteral("assets/bible_xiju_albums.json"));
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchBibleEsvAlbums()
{
    return fetchAssetAlbums(QStringLiteral("assets/bible_esv_albums.json"));
}

QCoro::Task<QList<Album>> AlbumDataProvider::fetchBibleVdlAlbums()
{
    return fetchAssetAlbums(QStringLiteral("assets/bible_verdell_albums.json"));
}
