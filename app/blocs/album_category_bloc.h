#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/album_category.h"
#include "repositories/album_category_repository.h"

// Events (AlbumCategoryEvent).
struct FetchAlbumCategory
{
    QList<qint64> categoryIds;
};
using AlbumCategoryEvent = std::variant<FetchAlbumCategory>;

// States (AlbumCategoryState). Empty is only the initial state.
struct AlbumCategoryEmpty
{
};
struct AlbumCategoryLoading
{
};
struct AlbumCategoryLoaded
{
    QList<AlbumCategory> albumCategories; // the repository's list itself
};
struct AlbumCategoryError
{
};
using AlbumCategoryState
    = std::variant<AlbumCategoryEmpty, AlbumCategoryLoading, AlbumCategoryLoaded, AlbumCategoryError>;

class KESAPP3_CORE_EXPORT AlbumCategoryBloc : public Bloc<AlbumCategoryState>
{
public:
    explicit AlbumCategoryBloc(
        std::unique_ptr<AlbumCategoryRepository> repository = std::make_unique<AlbumCategoryRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(AlbumCategoryEvent event);

private:
    QCoro::Task<> onFetch(FetchAlbumCategory event);

    std::unique_ptr<AlbumCategoryRepository> m_repository;
};
