#pragma once

#include <QList>
#include <QString>

#include "kesapp3_core_export.h"
#include "models/artist.h"
#include "models/artist_category.h"

// Every filter builds a new list; the input (often a process-wide cache) is
// never changed.

// Programmes whose short name is exactly shortName, in input order.
KESAPP3_CORE_EXPORT QList<Artist> filterArtistByArtistShortName(
    const QList<Artist> &artists, const QString &shortName);

// Listed programmes of one category (`hidden` absent), ordered by `sort`.
KESAPP3_CORE_EXPORT QList<Artist> filterArtistByCategoryId(const QList<Artist> &artists, qint64 categoryId);

// Categories with `hidden` absent, ordered by `sort`.
KESAPP3_CORE_EXPORT QList<ArtistCategory> filterArtistCategoriesNotHidden(
    const QList<ArtistCategory> &categories);
