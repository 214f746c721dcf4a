#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/album.h"

// An album asset's text -> its albums, in file order. Runs on a worker
// thread; touches nothing but its argument.
KESAPP3_CORE_EXPORT QList<Album> parseAlbum(const QByteArray &text);

// Reads one album list: the two remote line lists (cached for the run once
// they have content) or one of the album assets (parsed on every call).
class KESAPP3_CORE_EXPORT AlbumDataProvider
{
public:
    QCoro::Task<QList<Album>> fetchVdlAlbumsOnline();
    QCoro::Task<QList<Album>> fetchKesotgAlbumsOnline();
    QCoro::Task<QList<Album>> fetchOtherAlbums();
    QCoro::Task<QList<Album>> fetchCrvnAlbums();
    QCoro::Task<QList<Album>> fetchBibleXijuAlbums();
    QCoro::Task<QList<Album>> fetchBibleEsvAlbums();
    QCoro::Task<QList<Album>> fetchBibleVdlAlbums();
};
