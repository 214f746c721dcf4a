#pragma once

#include <QList>

#include "kesapp3_core_export.h"
#include "models/album.h"
#include "models/artist.h"
#include "models/artist_category.h"

// The remote lists kept for the rest of the run once fetched with content
// (filled means not empty). UI thread only. Callers never change a list
// they get from here; filters build new lists.
KESAPP3_CORE_EXPORT QList<Album> &cachedVdlAlbums();
KESAPP3_CORE_EXPORT QList<Album> &cachedKesotgAlbums();
KESAPP3_CORE_EXPORT QList<Artist> &cachedArtists();
// Begins with the two built-in categories.
KESAPP3_CORE_EXPORT QList<ArtistCategory> &cachedArtistCategories();

// Empties all four (tests only: the app never clears them).
KESAPP3_CORE_EXPORT void resetCatalogueCachesForTesting();
