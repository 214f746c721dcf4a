#pragma once

#include <QList>

#include <memory>
#include <optional>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/album_category.h"
#include "models/artist_past.h"
#include "repositories/album_category_repository.h"
#include "repositories/artist_past_repository.h"

// Events (ArtistPastEvent).
struct FetchArtistPast
{
    QString shortName;
};
using ArtistPastEvent = std::variant<FetchArtistPast>;

// States (ArtistPastState). Empty is only the initial state.
struct ArtistPastEmpty
{
};
struct ArtistPastLoading
{
};
struct ArtistPastLoaded
{
    QList<ArtistPast> artistPasts; // the repository's list itself
    // The one category the archive's albums are shown under; absent when the
    // archive has no album to take it from.
    std::optional<AlbumCategory> albumCategory;
};
struct ArtistPastError
{
};
using ArtistPastState = std::variant<ArtistPastEmpty, ArtistPastLoading, ArtistPastLoaded, ArtistPastError>;

// A programme's archive with the album category its albums belong to: the
// first entry's own category, or else the category of its first album.
class KESAPP3_CORE_EXPORT ArtistPastBloc : public Bloc<ArtistPastState>
{
public:
    explicit ArtistPastBloc(std::unique_ptr<AlbumCategoryRepository> albumCategoryRepository
        = std::make_unique<AlbumCategoryRepository>(),
        std::unique_ptr<ArtistPastRepository> artistPastRepository
        = std::make_unique<ArtistPastRepository>());

    void add(ArtistPastEvent event);

private:
    QCoro::Task<> onFetch(FetchArtistPast event);
    QCoro::Task<std::optional<AlbumCategory>> categoryOf(const QList<ArtistPast> &pasts);

    std::unique_ptr<AlbumCategoryRepository> m_albumCategoryRepository;
    std::unique_ptr<ArtistPastRepository> m_artistPastRepository;
};
