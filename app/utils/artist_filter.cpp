/*
 * Picks programmes by exact short name or by category, and categories that are not hidden, from
 * given lists. Category-based results are sorted by their sort value.
 */
#include "artist_filter.h"

#include <algorithm>

#include "utils/filter_order.h"
#include "utils/keep_if.h"

QList<Artist> filterArtistByArtistShortName(const QList<Artist> &artists, const QString &shortName)
{
    // QString equality is case-sensitive, so names that differ only in case do not match.
    return keepIf(artists, [&](const Artist &a) { return a.shortName == shortName; });
}

QList<Artist> filterArtistByCategoryId(const QList<Artist> &artists, qint64 categoryId)
{
    QList<Artist> out = keepIf(
        artists, [&](const Artist &a) { return a.artistCategoryId == categoryId && !a.hidden.has_value(); });
    // Compared, not subtracted (no overflow); stable, so ties keep file order.
    std::stable_sort(
        out.begin(), out.end(), [](const Artist &a, const Artist &b) { return a.sort < b.sort; });
    return out;
}

QList<ArtistCategory> filterArtistCategoriesNotHidden(const QList<ArtistCategory> &categories)
{
    QList<ArtistCategory> out
        = keepIf(categories, [&](const ArtistCategory &c) { return !c.hidden.has_value(); });
    sortBySortValue(out);
    return out;
}
