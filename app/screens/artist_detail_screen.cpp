/*
 * Both public constructors lead into the private one. It hands a new SongBloc and the page's first
 * request to BlocScreen, then builds the ArtistDetailPage and sets it as the page.
 */
#include "artist_detail_screen.h"

#include <memory>
#include <utility>

#include "screens/artist_detail_page.h"

ArtistDetailScreen::ArtistDetailScreen(Artist artist, QWidget *parent)
    : ArtistDetailScreen(std::optional<Artist>(std::move(artist)), std::nullopt, parent)
{ }

ArtistDetailScreen::ArtistDetailScreen(const QString &shortName, QWidget *parent)
    : ArtistDetailScreen(std::nullopt, std::optional<QString>(shortName), parent)
{ }

ArtistDetailScreen::ArtistDetailScreen(
    std::optional<Artist> artist, std::optional<QString> shortName, QWidget *parent)
    : BlocScreen(std::make_shared<SongBloc>(), ArtistDetailPage::firstFetch(artist, shortName), parent)
{
    setObjectName(QStringLiteral("artistDetailScreen"));
    // Both values can be moved here because firstFetch already read them in the base initializer,
    // which runs before this body.
    m_page = new ArtistDetailPage(std::move(artist), std::move(shortName), this);
    setPage(m_page);
}

ArtistDetailScreen::~ArtistDetailScreen() = default;
