#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/album.h"
#include "repositories/album_data_provider.h"

class KESAPP3_CORE_EXPORT AlbumRepository
{
public:
    explicit AlbumRepository(
        std::unique_ptr<AlbumDataProvider> provider = std::make_unique<AlbumDataProvider>());

    // The listed albums of one category, ordered; the source follows from the
    // category id (albumSourceOfCategory).
    QCoro::Task<QList<Album>> getAlbumsByCategoryId(qint64 categoryId);

    // Whole Bible edition lists, file order, nothing left out.
    QCoro::Task<QList<Album>> getBibleXijuAlbums();
    QCoro::Task<QList<Album>> getBibleEsvAlbums();
    QCoro::Task<QList<Album>> getBibleVdlAlbums();

    // The first album of the edition with that id; an unknown id is an error.
    QCoro::Task<Album> getBibleXijuAlbumById(qint64 id);
    QCoro::Task<Album> getBibleEsvAlbumById(qint64 id);
    QCoro::Task<Album> getBibleVdlAlbumById(qint64 id);

    enum class Source { Crvn, Kesotg, Vdl, Other };
    // Tested in this order, both ends included: 401-499 Corvin asset,
    // 3000-3008 kesotg remote list, below 997 or above 999 vdl remote list,
    // 997-999 the other-albums asset.
    static Source albumSourceOfCategory(qint64 categoryId);

private:
    std::unique_ptr<AlbumDataProvider> m_provider;
};
