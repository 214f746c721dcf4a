#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist.h"
#include "models/song.h"
#include "repositories/song_data_provider.h"

class KESAPP3_CORE_EXPORT SongRepository
{
public:
    explicit SongRepository(
        std::unique_ptr<SongDataProvider> provider = std::make_unique<SongDataProvider>());

    // The episodes of one album from the line asset the album id names
    // (songSourceOfAlbum), file order.
    QCoro::Task<QList<Song>> getSongsByAlbumId(qint64 albumId);
    QCoro::Task<QList<Song>> fetchAlbumSongsOnline(qint64 albumId);
    QCoro::Task<QList<Song>> fetchDpSongsFromAssets();
    // The provider's list, or a new list in the opposite order when reversed.
    QCoro::Task<QList<Song>> fetchSongsOnline(Artist artist, bool reversed);

    // Every episode of one book in an edition, file order.
    QCoro::Task<QList<Song>> getBibleXijuSongsByBookId(qint64 bookId);
    QCoro::Task<QList<Song>> getBibleEsvSongsByBookId(qint64 bookId);
    QCoro::Task<QList<Song>> getBibleVdlSongsByBookId(qint64 bookId);
    // The first episode of one chapter; a chapter without one is an error.
    QCoro::Task<Song> getBibleXijuSongsByBookIdChapterId(qint64 bookId, qint64 chapterId);
    QCoro::Task<Song> getBibleEsvSongsByBookIdChapterId(qint64 bookId, qint64 chapterId);
    QCoro::Task<Song> getBibleVdlSongsByBookIdChapterId(qint64 bookId, qint64 chapterId);

    enum class Source { Crvn, Kesotg, Vdl };
    // Tested in this order, both ends included: 401-504 Corvin, 9000-9144
    // kesotg, anything else the Verdell line.
    static Source songSourceOfAlbum(qint64 albumId);

private:
    std::unique_ptr<SongDataProvider> m_provider;
};
