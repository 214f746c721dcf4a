/*
 * Routes album queries to the provider's list for a category's source, then narrows the whole list
 * with the shared album filters.
 */
#include "album_repository.h"

#include "utils/album_filter.h"

AlbumRepository::AlbumRepository(std::unique_ptr<AlbumDataProvider> provider)
    : m_provider(std::move(provider))
{ }

AlbumRepository::Source AlbumRepository::albumSourceOfCategory(qint64 categoryId)
{
    // The two narrow ranges are tested before the Vdl test because both lie outside 997-999 and
    // would otherwise go to Vdl. Examples: 450 gives Crvn, 3005 Kesotg, 998 Other, 500 and 3009
    // Vdl.
    if (categoryId >= 401 && categoryId <= 499)
        return Source::Crvn;
    if (categoryId >= 3000 && categoryId <= 3008)
        return Source::Kesotg;
    if (categoryId < 997 || categoryId > 999)
        return Source::Vdl;
    return Source::Other;
}

QCoro::Task<QList<Album>> AlbumRepository::getAlbumsByCategoryId(qint64 categoryId)
{
    QList<Album> albums;
    switch (albumSourceOfCategory(categoryId)) {
    case Source::Crvn:
        albums = co_await m_provider->fetchCrvnAlbums();
        break;
    case Source::Kesotg:
        albums = co_await m_provider->fetchKesotgAlbumsOnline();
        break;
    case Source::Vdl:
        albums = co_await m_provider->fetchVdlAlbumsOnline();
        break;
    case Source::Other:
        albums = co_await m_provider->fetchOtherAlbums();
        break;
    }
    // The whole source list is fetched even for one category; the Crvn and Other assets are parsed
    // again each time, while Kesotg and Vdl come from the run's cache once loaded.
    co_return filterAlbumByCategoryId(albums, categoryId);
}

QCoro::Task<QList<Album>> AlbumRepository::getBibleXijuAlbums()
{
    // Returned without awaiting: the caller gets the provider's own task.
    return m_provider->fetchBibleXijuAlbums();
}

QCoro::Task<QList<Album>> AlbumRepository::getBibleEsvAlbums()
{
    return m_provider->fetchBibleEsvAlbums();
}

QCoro::Task<QList<Album>> AlbumRepository::getBibleVdlAlbums()
{
    return m_provider->fetchBibleVdlAlbums();
}

QCoro::Task<Album> AlbumRepository::getBibleXijuAlbumById(qint64 id)
{
    const auto list = co_await m_provider->fetchBibleXijuAlbums();
    co_return filterAlbumById(list, id);
}

QCoro::Task<Album> AlbumRepository::getBibleEsvAlbumById(qint64 id)
{
    const auto list = co_await m_provider->fetchBibleEsvAlbums();
    co_return filterAlbumById(list, id);
}

QCoro::Task<Album> AlbumRepository::getBibleVdlAlbumById(qint64 id)
{
    const auto list = co_await m_provider->fetchBibleVdlAlbums();
    co_return filterAlbumById(list, id);
}
