/*
 * Each remote list is a function-local static, built on first call and then shared for the rest of
 * the run.
 */
#include "catalogue_cache.h"

QList<Album> &cachedVdlAlbums()
{
    // Starts empty, so callers read an empty list as not fetched yet.
    static QList<Album> cache;
    return cache;
}

QList<Album> &cachedKesotgAlbums()
{
    static QList<Album> cache;
    return cache;
}

QList<Artist> &cachedArtists()
{
    static QList<Artist> cache;
    return cache;
}

QList<ArtistCategory> &cachedArtistCategories()
{
    static QList<ArtistCategory> cache;
    return cache;
}

// Clears the lists but keeps the statics themselves, so later calls refill the same objects.
void resetCatalogueCachesForTesting()
{
    cachedVdlAlbums().clear();
    cachedKesotgAlbums().clear();
    cachedArtists().clear();
    cachedArtistCategories().clear();
}
