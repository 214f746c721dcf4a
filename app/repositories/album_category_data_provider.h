#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/album_category.h"

// The album category asset's text -> its categories, in file order. Runs on
// a worker thread; touches nothing but its argument.
KESAPP3_CORE_EXPORT QList<AlbumCategory> parseAlbumCategory(const QByteArray &text);

class KESAPP3_CORE_EXPORT AlbumCategoryDataProvider
{
public:
    // Every album category of the asset, parsed again on each call.
    QCoro::Task<QList<AlbumCategory>> fetchAlbumCategories();
};
