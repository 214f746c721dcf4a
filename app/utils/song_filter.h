#pragma once

#include <QList>

#include "kesapp3_core_export.h"
#include "models/song.h"

// Every filter builds a new list and keeps the input order. An absent id
// equals no number.

KESAPP3_CORE_EXPORT QList<Song> filterSongByAlbumId(const QList<Song> &songs, qint64 albumId);

KESAPP3_CORE_EXPORT QList<Song> filterBibleSongsByBookId(const QList<Song> &songs, qint64 bookId);

// The first episode of that book and chapter; throws FilterError when there
// is none.
KESAPP3_CORE_EXPORT Song filterBibleSongByBookIdAndChapterId(
    const QList<Song> &songs, qint64 bookId, qint64 chapterId);
