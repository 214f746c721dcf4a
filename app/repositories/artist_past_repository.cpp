/*
 * Forwards archive requests for a programme short name to the owned provider and returns that
 * provider's task without awaiting it.
 */
#include "artist_past_repository.h"

ArtistPastRepository::ArtistPastRepository(std::unique_ptr<ArtistPastDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<ArtistPast>> ArtistPastRepository::getArtistPasts(QString shortName)
{
    return m_provider->fetchArtistPastsOnline(std::move(shortName));
}
