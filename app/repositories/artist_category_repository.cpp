/*
 * Passes the category request to the owned provider, awaits its list, and returns only what the
 * hidden filter keeps.
 */
#include "artist_category_repository.h"

#include "utils/artist_filter.h"

ArtistCategoryRepository::ArtistCategoryRepository(std::unique_ptr<ArtistCategoryDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<ArtistCategory>> ArtistCategoryRepository::getArtistCategories()
{
    const auto list = co_await m_provider->fetchArtistCategoriesOnline();
    // Filtering happens here, so the provider's kept list is read but never changed.
    co_return filterArtistCategoriesNotHidden(list);
}
