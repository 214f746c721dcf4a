#include "album_filter.h"

#include <string>

#include "utils/filter_error.h"
#include "utils/filter_order.h"

QList<Album> filterAlbumByCategoryId(const QList<Album> &albums, qint64 categoryId)
{
    QList<Album> out;
    for (const Album &a : albums) {
        if (a.albumCategoryId == categoryId && !a.hidden.has_value())
            out.append(a);
    }
    sortBySortValue(out);
    return out;
}

Album filterAlbumById(const QList<Album> &albums, qint64 id)
{
    for (const Album &a : albums) {
        if (a.id == id)
            return a;
    }
    throw FilterError("no album with id " + std::to_string(id));
}

QList<AlbumCategory> filterAlbumCategoryByCategoryIds(
    const QList<AlbumCategory> &categories, const QList<qint64> &ids)
{
    QList<AlbumCategory> out;
    for (const AlbumCategory &c : categories) {
        if (ids.contains(c.id))
            out.append(c);
    }
    return out;
}

AlbumCategory filterAlbumCategoryByCategoryId(const QList<AlbumCategory> &categories, qint64 id)
{
    for (const AlbumCategory &c : categories) {
        if (c.id == id)
            return c;
    }
    throw FilterError("no album category with id " + std::to_string(id));
}
