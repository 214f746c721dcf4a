/*
 * Builds the archive screen by handing BlocScreen a new ArtistPastBloc and a first fetch keyed by
 * the programme's short name, then installs an ArtistPastPage on the moved artist.
 */
#include "artist_past_screen.h"

#include <memory>
#include <utility>

#include "screens/artist_past_page.h"

ArtistPastScreen::ArtistPastScreen(Artist artist, QWidget *parent)
    : BlocScreen(std::make_shared<ArtistPastBloc>(), FetchArtistPast { artist.shortName }, parent)
{
    setObjectName(QStringLiteral("artistPastScreen"));
    m_page = new ArtistPastPage(std::move(artist), this);
    setPage(m_page);
}

ArtistPastScreen::~ArtistPastScreen() = default;
