/*
 * Selects albums and album categories from given lists by category, by id or by a set of ids.
 * Single lookups return a copy of the first match or throw FilterError.
 */
#include "album_filter.h"

#include <string>

#include "utils/filter_error.h"
#include "utils/filter_order.h"
#include "utils/keep_if.h"

QList<Album> filterAlbumByCategoryId(const QList<Album> &albums, qint64 categoryId)
{
    QList<Album> out = keepIf(
        albums, [&](const Album &a) { return a.albumCategoryId == categoryId && !a.hidden.has_value(); });
    sortBySortValue(out);
    return out;
}

Album filterAlbumById(const QList<Album> &albums, qint64 id)
{
    for (const Album &a : albums) {
        if (a.id == id)
            return a;
    }
    // Reached only when no album matched; the message carries the id.
    throw FilterError("no album with id " + std::to_string(id));
}

QList<AlbumCategory> filterAlbumCategoryByCategoryIds(
    const QList<AlbumCategory> &categories, const QList<qint64> &ids)
{
    // ids.contains scans the whole id list for each category; an empty ids gives an empty result.
    return keepIf(categories, [&](const AlbumCategory &c) { return ids.contains(c.id); });
}

AlbumCategory filterAlbumCategoryByCategoryId(const QList<AlbumCategory> &categories, qint64 id)
{
    for (const AlbumCategory &c : categories) {
        if (c.id == id)
            return c;
    }
    throw FilterError("no album category with id " + std::to_string(id));
}
