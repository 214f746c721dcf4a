#pragma once

#include <QList>

#include "kesapp3_core_export.h"
#include "models/album.h"
#include "models/album_category.h"

// Every filter builds a new list; the input (often a process-wide cache) is
// never changed.

// Albums of one category that are listed: `hidden` absent (an album with
// "hidden": false is left out as well), ordered by `sort`.
KESAPP3_CORE_EXPORT QList<Album> filterAlbumByCategoryId(const QList<Album> &albums, qint64 categoryId);

// The first album with that id; throws FilterError when there is none.
KESAPP3_CORE_EXPORT Album filterAlbumById(const QList<Album> &albums, qint64 id);

// Categories whose id is among ids, in input order.
KESAPP3_CORE_EXPORT QList<AlbumCategory> filterAlbumCategoryByCategoryIds(
    const QList<AlbumCategory> &categories, const QList<qint64> &ids);

// The first category with that id; throws FilterError when there is none.
KESAPP3_CORE_EXPORT AlbumCategory filterAlbumCategoryByCategoryId(
    const QList<AlbumCategory> &categories, qint64 id);
