/*
 * Routes programme lookups: category 99 is built locally from dates, and every other category
 * comes from the fetched programme list filtered by id.
 */
#include "artist_repository.h"

#include "utils/artist_filter.h"

ArtistRepository::ArtistRepository(std::unique_ptr<ArtistDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<Artist>> ArtistRepository::getArtistsByCategoryId(qint64 categoryId)
{
    // Returns before any request is made, so the daily list never waits on the network.
    if (categoryId == 99)
        co_return m_provider->get90DayArtists();
    const auto list = co_await m_provider->fetchArtistsOnline();
    co_return filterArtistByCategoryId(list, categoryId);
}

QCoro::Task<QList<Artist>> ArtistRepository::fetchArtistByNameOnline(QString shortName)
{
    // Not awaited here: the provider's task is handed straight to the caller.
    return m_provider->fetchArtistByNameOnline(std::move(shortName));
}
