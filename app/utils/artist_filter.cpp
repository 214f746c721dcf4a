#include "artist_filter.h"

#include <algorithm>

#include "utils/filter_order.h"

QList<Artist> filterArtistByArtistShortName(const QList<Artist> &artists, const QString &shortName)
{
    QList<Artist> out;
    for (const Artist &a : artists) {
        if (a.shortName == shortName)
            out.append(a);
    }
    return out;
}

QList<Artist> filterArtistByCategoryId(const QList<Artist> &artists, qint64 categoryId)
{
    QList<Artist> out;
    for (const Artist &a : artists) {
        if (a.artistCategoryId == categoryId && !a.hidden.has_value())
            out.append(a);
    }
    // Compared, not subtracted (no overflow); stable, so ties keep file order.
    std::stable_sort(
        out.begin(), out.end(), [](const Artist &a, const Artist &b) { return a.sort < b.sort; });
    return out;
}

QList<ArtistCategory> filterArtistCategoriesNotHidden(const QList<ArtistCategory> &categories)
{
    QList<ArtistCategory> out;
    for (const ArtistCategory &c : categories) {
        if (!c.hidden.has_value())
            out.append(c);
    }
    sortBySortValue(out);
    return out;
}
