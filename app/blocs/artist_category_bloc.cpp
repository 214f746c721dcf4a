/*
 * Fetches every artist category in a launched task and emits Loading, then Loaded with the list or
 * Error.
 */
#include "artist_category_bloc.h"

#include <QDebug>

#include <exception>

ArtistCategoryBloc::ArtistCategoryBloc(std::unique_ptr<ArtistCategoryRepository> repository)
    : Bloc<ArtistCategoryState>(ArtistCategoryEmpty {})
    , m_repository(std::move(repository))
{ }

void ArtistCategoryBloc::add(ArtistCategoryEvent event)
{
    launch(&ArtistCategoryBloc::onFetch, std::get<FetchArtistCategory>(std::move(event)));
}

// The event carries no data, so the parameter has no name and each event fetches the full list
// again.
QCoro::Task<> ArtistCategoryBloc::onFetch(FetchArtistCategory)
{
    emitState(ArtistCategoryLoading {});
    try {
        QList<ArtistCategory> artistCategories = co_await m_repository->getArtistCategories();
        emitState(ArtistCategoryLoaded { artistCategories });
    } catch (const std::exception &e) {
        // A std::exception logs its message and any other exception logs a bare line; both end in
        // Error.
        qDebug() << "artistCategory list failed:" << e.what();
        emitState(ArtistCategoryError {});
    } catch (...) {
        qDebug() << "artistCategory list failed";
        emitState(ArtistCategoryError {});
    }
}
