#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/artist_category.h"
#include "repositories/artist_category_repository.h"

// Events (ArtistCategoryEvent).
struct FetchArtistCategory
{
};
using ArtistCategoryEvent = std::variant<FetchArtistCategory>;

// States (ArtistCategoryState). Empty is only the initial state.
struct ArtistCategoryEmpty
{
};
struct ArtistCategoryLoading
{
};
struct ArtistCategoryLoaded
{
    QList<ArtistCategory> artistCategories; // the repository's list itself
};
struct ArtistCategoryError
{
};
using ArtistCategoryState
    = std::variant<ArtistCategoryEmpty, ArtistCategoryLoading, ArtistCategoryLoaded, ArtistCategoryError>;

class KESAPP3_CORE_EXPORT ArtistCategoryBloc : public Bloc<ArtistCategoryState>
{
public:
    explicit ArtistCategoryBloc(
        std::unique_ptr<ArtistCategoryRepository> repository = std::make_unique<ArtistCategoryRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(ArtistCategoryEvent event);

private:
    QCoro::Task<> onFetch(FetchArtistCategory event);

    std::unique_ptr<ArtistCategoryRepository> m_repository;
};
