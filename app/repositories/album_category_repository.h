#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/album_category.h"
#include "repositories/album_category_data_provider.h"

class KESAPP3_CORE_EXPORT AlbumCategoryRepository
{
public:
    explicit AlbumCategoryRepository(
        std::unique_ptr<AlbumCategoryDataProvider> provider = std::make_unique<AlbumCategoryDataProvider>());

    // The categories whose id is among ids, in asset order.
    QCoro::Task<QList<AlbumCategory>> getAlbumCategoriesByCategoryIds(QList<qint64> ids);
    // The first category with that id; an unknown id is an error.
    QCoro::Task<AlbumCategory> getAlbumCategoriesById(qint64 id);

private:
    std::unique_ptr<AlbumCategoryDataProvider> m_provider;
};
