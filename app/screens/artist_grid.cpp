/*
 * Keeps the programme list while RecyclingTileGrid creates and rebinds ArtistItem tiles.
 * setArtists resets the tile count, and bindTile fills each tile with the programme at its index.
 */
#include "artist_grid.h"

#include <utility>

#include "screens/artist_item.h"

ArtistGrid::ArtistGrid(QWidget *parent)
    : RecyclingTileGrid(columnWidth, parent, gapWidth)
{
    setObjectName(QStringLiteral("artistGrid"));
}

ArtistGrid::~ArtistGrid() = default;

void ArtistGrid::setArtists(QList<Artist> artists)
{
    m_artists = std::move(artists);
    resetTiles(int(m_artists.size()));
}

int ArtistGrid::columnsForWidth(int windowWidth)
{
    return RecyclingTileGrid::columnsForWidth(windowWidth, columnWidth);
}

ArtistItem *ArtistGrid::tileAt(int index) const
{
    return static_cast<ArtistItem *>(tileWidgetAt(index));
}

QWidget *ArtistGrid::createTile(QWidget *parent)
{
    // The tile starts with an empty programme; bindTile later gives it the real one.
    return new ArtistItem(Artist {}, parent);
}

void ArtistGrid::bindTile(QWidget *tile, int index)
{
    static_cast<ArtistItem *>(tile)->bind(m_artists.at(index));
}
