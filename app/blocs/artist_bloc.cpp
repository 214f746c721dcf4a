/*
 * Fetches the artists of one category in a launched task and emits Loading, then Loaded with the
 * list or Error.
 */
#include "artist_bloc.h"

#include <QDebug>

#include <exception>

ArtistBloc::ArtistBloc(std::unique_ptr<ArtistRepository> repository)
    : Bloc<ArtistState>(ArtistEmpty {})
    , m_repository(std::move(repository))
{ }

void ArtistBloc::add(ArtistEvent event)
{
    launch(&ArtistBloc::onFetch, std::get<FetchArtist>(std::move(event)));
}

QCoro::Task<> ArtistBloc::onFetch(FetchArtist event)
{
    emitState(ArtistLoading {});
    try {
        QList<Artist> artists = co_await m_repository->getArtistsByCategoryId(event.categoryId);
        emitState(ArtistLoaded { artists });
    } catch (const std::exception &e) {
        qDebug() << "artist list failed:" << e.what();
        emitState(ArtistError {});
    } catch (...) {
        qDebug() << "artist list failed";
        emitState(ArtistError {});
    }
}
