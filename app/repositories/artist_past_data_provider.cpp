#include "artist_past_data_provider.h"

#include "config/global_cdn_config.h"
#include "repositories/remote_list.h"

QCoro::Task<QList<ArtistPast>> ArtistPastDataProvider::fetchArtistPastsOnline(QString shortName)
{
    const QString path
        = QStringLiteral("/") + remote_list::fileKey(shortName) + QStringLiteral("_albums.json");
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(GlobalCdnConfig::settings().albumJson, path);
    const HttpBody body = co_await std::move(request);
    auto pasts = remote_list::parseAnswer<ArtistPast>(
        body, [](simdjson::dom::element el) { return ArtistPast::fromJson(el); });
    co_return pasts ? *pasts : QList<ArtistPast>();
}
