/*
 * Fetches the album categories for a list of category ids in a launched task and emits Loading,
 * then Loaded or Error.
 */
#include "album_category_bloc.h"

#include <QDebug>

#include <exception>

AlbumCategoryBloc::AlbumCategoryBloc(std::unique_ptr<AlbumCategoryRepository> repository)
    : Bloc<AlbumCategoryState>(AlbumCategoryEmpty {})
    , m_repository(std::move(repository))
{ }

void AlbumCategoryBloc::add(AlbumCategoryEvent event)
{
    launch(&AlbumCategoryBloc::onFetch, std::get<FetchAlbumCategory>(std::move(event)));
}

QCoro::Task<> AlbumCategoryBloc::onFetch(FetchAlbumCategory event)
{
    emitState(AlbumCategoryLoading {});
    try {
        QList<AlbumCategory> albumCategories
            = co_await m_repository->getAlbumCategoriesByCategoryIds(event.categoryIds);
        emitState(AlbumCategoryLoaded { albumCategories });
    } catch (const std::exception &e) {
        qDebug() << "albumCategory list failed:" << e.what();
        emitState(AlbumCategoryError {});
    } catch (...) {
        qDebug() << "albumCategory list failed";
        emitState(AlbumCategoryError {});
    }
}
