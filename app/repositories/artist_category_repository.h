/*
 * Declares a repository that owns one category data provider, a fresh default one unless another
 * is passed in, and gets its categories through it.
 */
#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist_category.h"
#include "repositories/artist_category_data_provider.h"

class KESAPP3_CORE_EXPORT ArtistCategoryRepository
{
public:
    explicit ArtistCategoryRepository(std::unique_ptr<ArtistCategoryDataProvider> provider
        = std::make_unique<ArtistCategoryDataProvider>());

    // Built-in and remote categories that are listed, ordered by `sort`.
    QCoro::Task<QList<ArtistCategory>> getArtistCategories();

private:
    // Owned for the repository's whole life; the default argument makes a fresh provider, so no
    // caller has to build one.
    std::unique_ptr<ArtistCategoryDataProvider> m_provider;
};
