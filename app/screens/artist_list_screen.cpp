/*
 * Gives the BlocScreen base a new ArtistBloc and a FetchArtist request for the category, then sets
 * the grid page.
 */
#include "artist_list_screen.h"

#include <memory>

#include "screens/artist_list_page.h"

ArtistListScreen::ArtistListScreen(qint64 categoryId, QWidget *parent)
    : BlocScreen(std::make_shared<ArtistBloc>(), FetchArtist { categoryId }, parent)
    , m_categoryId(categoryId)
{
    setObjectName(QStringLiteral("artistListScreen"));
    setPage(new ArtistListPage(this));
}

ArtistListScreen::~ArtistListScreen() = default;
