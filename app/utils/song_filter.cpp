/*
 * Selects episodes from a list by album, by Bible book, or by book and chapter, comparing ids by
 * plain equality.
 */
#include "song_filter.h"

#include <string>

#include "utils/filter_error.h"
#include "utils/keep_if.h"

QList<Song> filterSongByAlbumId(const QList<Song> &songs, qint64 albumId)
{
    return keepIf(songs, [&](const Song &s) { return s.albumId == albumId; });
}

QList<Song> filterBibleSongsByBookId(const QList<Song> &songs, qint64 bookId)
{
    return keepIf(songs, [&](const Song &s) { return s.bookId == bookId; });
}

Song filterBibleSongByBookIdAndChapterId(const QList<Song> &songs, qint64 bookId, qint64 chapterId)
{
    for (const Song &s : songs) {
        if (s.bookId == bookId && s.chapterId == chapterId)
            return s;
    }
    // Reached only when no episode matches both ids, which includes an empty list.
    throw FilterError(
        "no episode of book " + std::to_string(bookId) + " chapter " + std::to_string(chapterId));
}
