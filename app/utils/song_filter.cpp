#include "song_filter.h"

#include <string>

#include "utils/filter_error.h"

QList<Song> filterSongByAlbumId(const QList<Song> &songs, qint64 albumId)
{
    QList<Song> out;
    for (const Song &s : songs) {
        if (s.albumId == albumId)
            out.append(s);
    }
    return out;
}

QList<Song> filterBibleSongsByBookId(const QList<Song> &songs, qint64 bookId)
{
    QList<Song> out;
    for (const Song &s : songs) {
        if (s.bookId == bookId)
            out.append(s);
    }
    return out;
}

Song filterBibleSongByBookIdAndChapterId(const QList<Song> &songs, qint64 bookId, qint64 chapterId)
{
    for (const Song &s : songs) {
        if (s.bookId == bookId && s.chapterId == chapterId)
            return s;
    }
    throw FilterError(
        "no episode of book " + std::to_string(bookId) + " chapter " + std::to_string(chapterId));
}
