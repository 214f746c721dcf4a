/*
 * Loads the albums of one category in a launched task and emits Loading, then Loaded with the
 * list, or Error on any exception.
 */
#include "album_bloc.h"

#include <QDebug>

#include <exception>

AlbumBloc::AlbumBloc(std::unique_ptr<AlbumRepository> repository)
    : Bloc<AlbumState>(AlbumEmpty {})
    , m_repository(std::move(repository))
{ }

void AlbumBloc::add(AlbumEvent event)
{
    // std::get throws std::bad_variant_access for any other alternative, but FetchAlbum is the
    // variant's only member.
    launch(&AlbumBloc::onFetch, std::get<FetchAlbum>(std::move(event)));
}

QCoro::Task<> AlbumBloc::onFetch(FetchAlbum event)
{
    emitState(AlbumLoading {});
    try {
        QList<Album> albums;
        // The Bible edition lists are shown whole, as the asset has them.
        switch (event.categoryId) {
        // Ids 505, 506 and 508 each go to their own Bible list, and any other id is looked up by
        // category.
        case 505:
            albums = co_await m_repository->getBibleVdlAlbums();
            break;
        case 506:
            albums = co_await m_repository->getBibleEsvAlbums();
            break;
        case 508:
            albums = co_await m_repository->getBibleXijuAlbums();
            break;
        default:
            albums = co_await m_repository->getAlbumsByCategoryId(event.categoryId);
            break;
        }
        emitState(AlbumLoaded { albums });
    } catch (...) {
        emitState(AlbumError {});
    }
}
