/*
 * Answers every episode-list request with one launched task that picks a source by which event
 * fields are set. Bible book types go to fetchBible, which emits BibleSongPlayed and then resets
 * to SongEmpty. A programme short name is resolved online first. Everything else goes through
 * fetchList, whose result becomes SongLoaded. Any exception along the way, including those thrown
 * by fetchList and fetchBible, ends in SongError.
 */
#include "song_bloc.h"

#include <QDebug>

#include <chrono>
#include <exception>
#include <stdexcept>

#include <qcoro/qcorotimer.h>

#include "repositories/album_category_repository.h"
#include "repositories/album_repository.h"
#include "repositories/artist_repository.h"
#include "repositories/song_repository.h"

namespace {

// Only book types 5, 6 and 8 count as Bible requests, so fetchBible's default branch only ever
// sees 8.
bool isBibleEdition(qint64 bookType)
{
    return bookType == 5 || bookType == 6 || bookType == 8;
}

} // namespace

SongBloc::SongBloc()
    : Bloc<SongState>(SongEmpty {})
    , m_songRepository(std::make_unique<SongRepository>())
    , m_albumRepository(std::make_unique<AlbumRepository>())
    , m_albumCategoryRepository(std::make_unique<AlbumCategoryRepository>())
    , m_artistRepository(std::make_unique<ArtistRepository>())
{ }

SongBloc::~SongBloc() = default;

void SongBloc::add(SongEvent event)
{
    launch(&SongBloc::onFetch, std::get<FetchSong>(std::move(event)));
}

// For example, a chapterId of 3 tries position 2 and keeps it if songs[2] has chapterId 3. A
// missing chapterId gives -1, which always falls back to the search by value.
qint64 SongBloc::bibleIndex(const QList<Song> &songs, const Song &episode)
{
    const qint64 byChapter = episode.chapterId.value_or(0) - 1;
    // The chapter check rules out editions where a skipped chapter or an extra episode shifts the
    // positions.
    if (byChapter >= 0 && byChapter < songs.size() && songs.at(byChapter).chapterId == episode.chapterId)
        return byChapter;
    const qsizetype position = songs.indexOf(episode);
    // The episode comes from the same edition's list the songs do, so it is
    // always found; 0 only guards a list that changed in between.
    return position >= 0 ? position : 0;
}

// The tests run in a fixed order: Bible type first, then artistShortName, then the fields that
// fetchList checks.
QCoro::Task<> SongBloc::onFetch(FetchSong event)
{
    emitState(SongLoading {});
    try {
        if (isBibleEdition(event.bookType)) {
            co_await fetchBible(std::move(event));
            co_return;
        }
        if (event.artistShortName) {
            const QList<Artist> found
                = co_await m_artistRepository->fetchArtistByNameOnline(*event.artistShortName);
            // An unknown short name counts as an error and not as an empty list.
            if (found.isEmpty()) {
                qDebug() << "no programme with short name" << *event.artistShortName;
                emitState(SongError {});
                co_return;
            }
            // Only the first match is used, and it is returned in the state so the caller gets the
            // resolved programme.
            const Artist artist = found.first();
            const QList<Song> songs = co_await m_songRepository->fetchSongsOnline(artist, event.reversed);
            emitState(SongLoaded { songs, artist });
            co_return;
        }
        const QList<Song> songs = co_await fetchList(std::move(event));
        emitState(SongLoaded { songs, std::nullopt });
    } catch (const std::exception &e) {
        qDebug() << "episode list failed:" << e.what();
        emitState(SongError {});
    } catch (...) {
        qDebug() << "episode list failed";
        emitState(SongError {});
    }
}

// A supplied artist wins over loadDp, and loadDp wins over the album id. With none of the three
// set, the request is invalid.
QCoro::Task<QList<Song>> SongBloc::fetchList(FetchSong event)
{
    if (event.artist)
        co_return co_await m_songRepository->fetchSongsOnline(*event.artist, event.reversed);
    if (event.loadDp)
        co_return co_await m_songRepository->fetchDpSongsFromAssets();
    if (!event.albumId)
        throw std::invalid_argument("episode request without an album id");
    // An unset albumOnline reads the album's songs locally.
    if (event.albumOnline.value_or(false))
        co_return co_await m_songRepository->fetchAlbumSongsOnline(*event.albumId);
    co_return co_await m_songRepository->getSongsByAlbumId(*event.albumId);
}

// Loads the chapter's episode and the book's full list from the same edition, then that episode's
// album and category, so the index and the list agree.
QCoro::Task<> SongBloc::fetchBible(FetchSong event)
{
    const qint64 bookId = event.bookId;
    const qint64 chapterId = event.chapterId;
    Song episode;
    QList<Song> songs;
    switch (event.bookType) {
    case 5:
        episode = co_await m_songRepository->getBibleVdlSongsByBookIdChapterId(bookId, chapterId);
        songs = co_await m_songRepository->getBibleVdlSongsByBookId(bookId);
        break;
    case 6:
        episode = co_await m_songRepository->getBibleEsvSongsByBookIdChapterId(bookId, chapterId);
        songs = co_await m_songRepository->getBibleEsvSongsByBookId(bookId);
        break;
    default:
        episode = co_await m_songRepository->getBibleXijuSongsByBookIdChapterId(bookId, chapterId);
        songs = co_await m_songRepository->getBibleXijuSongsByBookId(bookId);
        break;
    }
    // Both throws below propagate to onFetch's catch and emit SongError.
    if (!episode.albumId)
        throw std::runtime_error("the chapter's episode names no album");
    Album album;
    switch (event.bookType) {
    case 5:
        album = co_await m_albumRepository->getBibleVdlAlbumById(*episode.albumId);
        break;
    case 6:
        album = co_await m_albumRepository->getBibleEsvAlbumById(*episode.albumId);
        break;
    default:
        album = co_await m_albumRepository->getBibleXijuAlbumById(*episode.albumId);
        break;
    }
    if (!album.albumCategoryId)
        throw std::runtime_error("the chapter's album names no album category");
    const AlbumCategory category
        = co_await m_albumCategoryRepository->getAlbumCategoriesById(*album.albumCategoryId);

    // Unlike the other paths this emits no SongLoaded. The Bible state stands for kBibleResetMs
    // (50 ms) and then SongEmpty follows.
    emitState(BibleSongPlayed { album, category, songs, bibleIndex(songs, episode) });
    co_await QCoro::sleepFor(std::chrono::milliseconds(kBibleResetMs));
    emitState(SongEmpty {});
}
