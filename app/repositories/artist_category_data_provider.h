#pragma once

#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist_category.h"

// The two categories every programme category list begins with: the day's
// programmes (id 0) and the daily updates (id 99).
KESAPP3_CORE_EXPORT QList<ArtistCategory> builtInArtistCategories();

class KESAPP3_CORE_EXPORT ArtistCategoryDataProvider
{
public:
    // The built-in categories, then the remote ones in file order; kept for
    // the run once the remote list has content.
    QCoro::Task<QList<ArtistCategory>> fetchArtistCategoriesOnline();
};
