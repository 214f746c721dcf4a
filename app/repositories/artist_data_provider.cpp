#include "artist_data_provider.h"

#include "config/global_cdn_config.h"
#include "repositories/catalogue_cache.h"
#include "repositories/remote_list.h"
#include "utils/artist_filter.h"
#include "utils/date_util.h"

QCoro::Task<QList<Artist>> ArtistDataProvider::fetchArtistsOnline()
{
    if (!cachedArtists().isEmpty())
        // A copy: co_return of a non-const lvalue moves from it (QCoro's
        // forwarding return_value), which would empty the cache.
        co_return QList<Artist>(cachedArtists());
    // The request in its own statement: g++ 12 destroys temporaries of an
    // awaited expression twice when the awaited task throws.
    QCoro::Task<HttpBody> request = remote_list::get(GlobalCdnConfig::settings().albumJson, QStringLiteral("/artist.json"));
    const HttpBody body = co_await std::move(request);
    auto artists = remote_list::parseAnswer<Artist>(
        body, [](simdjson::dom::element el) { return Artist::fromJson(el); });
    if (!artists)
        co_return QList<Artist>();
    cachedArtists() = *artists;
    co_return *artists;
}

QCoro::Task<QList<Artist>> ArtistDataProvider::fetchArtistByNameOnline(QString shortName)
{
    const QList<Artist> artists = co_await fetchArtistsOnline();
    co_return filterArtistByArtistShortName(artists, shortName);
}

QList<Artist> ArtistDataProvider::get90DayArtists() const
{
    return get90DayArtists(QDateTime::currentDateTime());
}

QList<Artist> ArtistDataProvider::get90DayArtists(const QDateTime &now)
{
    QList<Artist> out;
    out.reserve(30);
    // Whole 24-hour steps back from one moment, each taken as a local date.
    for (int i = 0; i < 30; ++i)
        out.append(makeDateArtist(now.addSecs(-qint64(i) * 24 * 3600).date()));
    return out;
}
