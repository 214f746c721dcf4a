/*
 * Loads a programme's archive by short name, then works out the one album category its albums are
 * shown under and emits both together in Loaded. A failure in either step emits Error.
 */
#include "artist_past_bloc.h"

#include <stdexcept>

ArtistPastBloc::ArtistPastBloc(std::unique_ptr<AlbumCategoryRepository> albumCategoryRepository,
    std::unique_ptr<ArtistPastRepository> artistPastRepository)
    : Bloc<ArtistPastState>(ArtistPastEmpty {})
    , m_albumCategoryRepository(std::move(albumCategoryRepository))
    , m_artistPastRepository(std::move(artistPastRepository))
{ }

void ArtistPastBloc::add(ArtistPastEvent event)
{
    launch(&ArtistPastBloc::onFetch, std::get<FetchArtistPast>(std::move(event)));
}

// Derives the category from the first archive entry only.
QCoro::Task<std::optional<AlbumCategory>> ArtistPastBloc::categoryOf(const QList<ArtistPast> &pasts)
{
    // An empty archive, or a first entry with no albums, gives no category instead of an error.
    if (pasts.isEmpty() || pasts.first().albums.isEmpty())
        co_return std::nullopt;
    const ArtistPast &first = pasts.first();
    // The entry's own category wins, and the album category repository is only asked when that is
    // absent.
    if (first.albumCategory)
        co_return first.albumCategory;
    const std::optional<qint64> categoryId = first.albums.first().albumCategoryId;
    // This throw reaches onFetch's catch, so the fetch ends in Error.
    if (!categoryId)
        throw std::runtime_error("the archive's first album has no album category");
    co_return co_await m_albumCategoryRepository->getAlbumCategoriesById(*categoryId);
}

QCoro::Task<> ArtistPastBloc::onFetch(FetchArtistPast event)
{
    emitState(ArtistPastLoading {});
    try {
        const QList<ArtistPast> pasts = co_await m_artistPastRepository->getArtistPasts(event.shortName);
        const std::optional<AlbumCategory> category = co_await categoryOf(pasts);
        emitState(ArtistPastLoaded { pasts, category });
    } catch (...) {
        emitState(ArtistPastError {});
    }
}
