#include "artist_past_data_provider.h"

#include "config/global_cdn_config.h"
#include "repositories/remote_list.h"

QCoro::Task<QList<ArtistPast>> ArtistPastDataProvider::fetchArtistPastsOnline(QString shortName)
{
    const QString path
        = QStringLiteral("/") + remote_list::fileKey(shortName) + QStringLiteral("_albums.json");
    const HttpBody body = co_await remote_list::get(GlobalCdnConfig::settings().albumJson, path);
    auto pasts = remote_list::parseAnswer<ArtistPast>(
        body, [](simdjson::dom::element el) { return ArtistPast::fromJson(el); });
    co_return pasts ? *pasts : QList<ArtistPast>();
}
