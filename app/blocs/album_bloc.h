#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/album.h"
#include "repositories/album_repository.h"

// Events (AlbumEvent).
struct FetchAlbum
{
    qint64 categoryId = 0;
};
using AlbumEvent = std::variant<FetchAlbum>;

// States (AlbumState). Empty is only the initial state.
struct AlbumEmpty
{
};
struct AlbumLoading
{
};
struct AlbumLoaded
{
    QList<Album> albums; // the repository's list itself
};
struct AlbumError
{
};
using AlbumState = std::variant<AlbumEmpty, AlbumLoading, AlbumLoaded, AlbumError>;

class KESAPP3_CORE_EXPORT AlbumBloc : public Bloc<AlbumState>
{
public:
    explicit AlbumBloc(std::unique_ptr<AlbumRepository> repository = std::make_unique<AlbumRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(AlbumEvent event);

private:
    QCoro::Task<> onFetch(FetchAlbum event);

    std::unique_ptr<AlbumRepository> m_repository;
};
