#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/artist.h"
#include "repositories/artist_repository.h"

// Events (ArtistEvent).
struct FetchArtist
{
    qint64 categoryId = 0;
};
using ArtistEvent = std::variant<FetchArtist>;

// States (ArtistState). Empty is only the initial state.
struct ArtistEmpty
{
};
struct ArtistLoading
{
};
struct ArtistLoaded
{
    QList<Artist> artists; // the repository's list itself
};
struct ArtistError
{
};
using ArtistState = std::variant<ArtistEmpty, ArtistLoading, ArtistLoaded, ArtistError>;

class KESAPP3_CORE_EXPORT ArtistBloc : public Bloc<ArtistState>
{
public:
    explicit ArtistBloc(std::unique_ptr<ArtistRepository> repository = std::make_unique<ArtistRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(ArtistEvent event);

private:
    QCoro::Task<> onFetch(FetchArtist event);

    std::unique_ptr<ArtistRepository> m_repository;
};
