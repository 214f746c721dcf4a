/*
 * Makes one SongBloc for the screen, provides it in the screen's scope with bloc.close() as its
 * release step, then sets an AlbumDetailPage built from the album and optional category.
 */
#include "album_detail_screen.h"

#include <utility>

#include "blocs/song_bloc.h"
#include "screens/album_detail_page.h"

AlbumDetailScreen::AlbumDetailScreen(Album album, std::optional<AlbumCategory> albumCategory, QWidget *parent)
    : BlocScreenBase(parent)
    , m_album(std::move(album))
    , m_albumCategory(std::move(albumCategory))
    , m_bloc(std::make_shared<SongBloc>())
{
    setObjectName(QStringLiteral("albumDetailScreen"));
    // The page sends the request itself once it is made.
    scope()->provideValue<SongBloc>(m_bloc, [](SongBloc &bloc) { bloc.close(); });
    // The bloc is provided before the page is made, because the page sends its request while being
    // built.
    setPage(new AlbumDetailPage(m_album, m_albumCategory, this));
}

AlbumDetailScreen::~AlbumDetailScreen() = default;
