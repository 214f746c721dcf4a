#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"
#include "models/artist.h"
#include "models/song.h"

// An episode asset's text -> its episodes, in file order, addresses resolved
// against cdn (a copy of the settings taken on the UI thread: this runs on a
// worker thread and touches nothing but its arguments).
KESAPP3_CORE_EXPORT QList<Song> parseSong(const QByteArray &text, const CdnSettings &cdn);

// The one episode of the live-stream channel (programme 1000).
KESAPP3_CORE_EXPORT Song liveStreamSong();

class KESAPP3_CORE_EXPORT SongDataProvider
{
public:
    // Line assets, parsed again on every call.
    QCoro::Task<QList<Song>> fetchSongs(); // Verdell line
    QCoro::Task<QList<Song>> fetchKesotgSongs(); // kesotg line
    QCoro::Task<QList<Song>> fetchCrvnSongs(); // Corvin line
    QCoro::Task<QList<Song>> fetchDpSongsFromAssets(); // programme 49
    // Bible editions.
    QCoro::Task<QList<Song>> fetchBibleXijuSongs();
    QCoro::Task<QList<Song>> fetchBibleEsvSongs();
    QCoro::Task<QList<Song>> fetchBibleVdlSongs();

    // "<album id>.json" on the catalogue host, file order.
    QCoro::Task<QList<Song>> fetchAlbumSongsOnline(qint64 albumId);
    // A programme's episodes: the live stream (1000), the built-in list (49),
    // the official feed by id (above 2000, file order) or the programme's
    // list by short name (newest last in the file, so handed out reversed).
    QCoro::Task<QList<Song>> fetchSongsOnline(Artist artist);
};
