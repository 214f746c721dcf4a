/*
 * Answers category queries by fetching the whole category list from the provider and filtering it.
 */
#include "album_category_repository.h"

#include "utils/album_filter.h"

AlbumCategoryRepository::AlbumCategoryRepository(std::unique_ptr<AlbumCategoryDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<AlbumCategory>> AlbumCategoryRepository::getAlbumCategoriesByCategoryIds(QList<qint64> ids)
{
    // Each query reads and parses the asset again; nothing is kept between calls.
    const auto list = co_await m_provider->fetchAlbumCategories();
    co_return filterAlbumCategoryByCategoryIds(list, ids);
}

QCoro::Task<AlbumCategory> AlbumCategoryRepository::getAlbumCategoriesById(qint64 id)
{
    const auto list = co_await m_provider->fetchAlbumCategories();
    co_return filterAlbumCategoryByCategoryId(list, id);
}
