/*
 * Turns the provider's whole-line and whole-edition lists into the slices callers ask for. It
 * picks the line asset from the album id, fetches it again on each call and filters it by album,
 * book or chapter with the song_filter helpers. Online fetches are forwarded, with an optional
 * extra reversal.
 */
#include "song_repository.h"

#include <algorithm>

#include "utils/song_filter.h"

SongRepository::SongRepository(std::unique_ptr<SongDataProvider> provider)
    : m_provider(std::move(provider))
{ }

SongRepository::Source SongRepository::songSourceOfAlbum(qint64 albumId)
{
    // The ranges include both ends and are tested in order, e.g. 401 and 504 give Crvn, 505 falls
    // through to Vdl, and 9144 gives Kesotg.
    if (albumId >= 401 && albumId <= 504)
        return Source::Crvn;
    if (albumId >= 9000 && albumId <= 9144)
        return Source::Kesotg;
    return Source::Vdl;
}

QCoro::Task<QList<Song>> SongRepository::getSongsByAlbumId(qint64 albumId)
{
    QList<Song> songs;
    // Every enum value has a case, so songs is always assigned before it is filtered.
    switch (songSourceOfAlbum(albumId)) {
    case Source::Crvn:
        songs = co_await m_provider->fetchCrvnSongs();
        break;
    case Source::Kesotg:
        songs = co_await m_provider->fetchKesotgSongs();
        break;
    case Source::Vdl:
        songs = co_await m_provider->fetchSongs();
        break;
    }
    co_return filterSongByAlbumId(songs, albumId);
}

QCoro::Task<QList<Song>> SongRepository::fetchAlbumSongsOnline(qint64 albumId)
{
    return m_provider->fetchAlbumSongsOnline(albumId);
}

QCoro::Task<QList<Song>> SongRepository::fetchDpSongsFromAssets()
{
    return m_provider->fetchDpSongsFromAssets();
}

QCoro::Task<QList<Song>> SongRepository::fetchSongsOnline(Artist artist, bool reversed)
{
    QList<Song> songs = co_await m_provider->fetchSongsOnline(std::move(artist));
    // The provider already reverses short-name lists, so reversed=true on those gives file order
    // back.
    if (reversed)
        std::reverse(songs.begin(), songs.end());
    co_return songs;
}

QCoro::Task<QList<Song>> SongRepository::getBibleXijuSongsByBookId(qint64 bookId)
{
    // Each book lookup loads and parses the entire edition asset again, since nothing here keeps
    // the list between calls.
    const auto songs = co_await m_provider->fetchBibleXijuSongs();
    co_return filterBibleSongsByBookId(songs, bookId);
}

QCoro::Task<QList<Song>> SongRepository::getBibleEsvSongsByBookId(qint64 bookId)
{
    const auto songs = co_await m_provider->fetchBibleEsvSongs();
    co_return filterBibleSongsByBookId(songs, bookId);
}

QCoro::Task<QList<Song>> SongRepository::getBibleVdlSongsByBookId(qint64 bookId)
{
    const auto songs = co_await m_provider->fetchBibleVdlSongs();
    co_return filterBibleSongsByBookId(songs, bookId);
}

QCoro::Task<Song> SongRepository::getBibleXijuSongsByBookIdChapterId(qint64 bookId, qint64 chapterId)
{
    const auto songs = co_await m_provider->fetchBibleXijuSongs();
    // The whole edition list is loaded for each chapter lookup, and the filter picks that
    // chapter's episode out of it.
    co_return filterBibleSongByBookIdAndChapterId(songs, bookId, chapterId);
}

QCoro::Task<Song> SongRepository::getBibleEsvSongsByBookIdChapterId(qint64 bookId, qint64 chapterId)
{
    const auto songs = co_await m_provider->fetchBibleEsvSongs();
    co_return filterBibleSongByBookIdAndChapterId(songs, bookId, chapterId);
}

QCoro::Task<Song> SongRepository::getBibleVdlSongsByBookIdChapterId(qint64 bookId, qint64 chapterId)
{
    const auto songs = co_await m_provider->fetchBibleVdlSongs();
    co_return filterBibleSongByBookIdAndChapterId(songs, bookId, chapterId);
}
