#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"

class AlbumCategoryRepository;
class AlbumRepository;
class ArtistRepository;
class SongRepository;

// Events (SongEvent). One request covers every way an episode list is asked
// for; the first field set, in the order the handler tests them, decides.
struct FetchSong
{
    std::optional<qint64> albumId;
    qint64 bookId = 0;
    qint64 chapterId = 0;
    // 5 the Verdell reading, 6 ESV, 8 the dramatised Bible; anything else is
    // not a Bible request.
    qint64 bookType = 0;
    std::optional<Artist> artist;
    std::optional<QString> artistShortName;
    bool loadDp = false; // the built-in list of programme 49
    bool reversed = false; // a programme's episodes in the opposite order
    std::optional<bool> albumOnline;
};
using SongEvent = std::variant<FetchSong>;

// States (SongState).
struct SongEmpty
{
};
struct SongLoading
{
};
struct SongLoaded
{
    QList<Song> songs;
    std::optional<Artist> artist; // the programme found by short name
};
struct SongError
{
};
// The audio of one Bible chapter: every episode of the book in the edition
// and the position of the chapter's episode among them.
struct BibleSongPlayed
{
    Album album;
    AlbumCategory albumCategory;
    QList<Song> songs;
    qint64 index = 0;
};
using SongState = std::variant<SongEmpty, SongLoading, SongLoaded, SongError, BibleSongPlayed>;

class KESAPP3_CORE_EXPORT SongBloc : public Bloc<SongState>
{
public:
    SongBloc();
    ~SongBloc() override;

    void add(SongEvent event);

    // How long BibleSongPlayed stands before the processor returns to
    // SongEmpty, so a screen coming back does not open the player again.
    static constexpr int kBibleResetMs = 50;

    // Where the chapter's episode stands in the book's list: chapter number
    // minus 1 when that names the chapter's episode, else the episode's own
    // position (an edition may lack a chapter or hold extra episodes; the
    // index must never lie past the end of the list).
    static qint64 bibleIndex(const QList<Song> &songs, const Song &episode);

private:
    QCoro::Task<> onFetch(FetchSong event);
    QCoro::Task<> fetchBible(FetchSong event);
    QCoro::Task<QList<Song>> fetchList(FetchSong event);

    std::unique_ptr<SongRepository> m_songRepository;
    std::unique_ptr<AlbumRepository> m_albumRepository;
    std::unique_ptr<AlbumCategoryRepository> m_albumCategoryRepository;
    std::unique_ptr<ArtistRepository> m_artistRepository;
};
