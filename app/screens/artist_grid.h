#pragma once

#include <QList>

#include "models/artist.h"
#include "widgets/recycling_tile_grid.h"

class ArtistItem;

// The programme grid: square tiles in as many columns as the window has
// room for at 160 logical pixels each, 2 apart and 2 from the edges. Tiles
// are made only for the rows on screen, so 10,000 programmes still cost
// about a screenful of ArtistItem widgets.
class ArtistGrid : public RecyclingTileGrid
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 160;
    static constexpr int gapWidth = 2;

    explicit ArtistGrid(QWidget *parent = nullptr);
    ~ArtistGrid() override;

    // The grid scrolls back to the top.
    void setArtists(QList<Artist> artists);
    const QList<Artist> &artists() const { return m_artists; }

    // The window width divided by 160, truncated; at least 1.
    static int columnsForWidth(int windowWidth);

    // The tile showing index, or nullptr when it is off screen.
    ArtistItem *tileAt(int index) const;

protected:
    QWidget *createTile(QWidget *parent) override;
    void bindTile(QWidget *tile, int index) override;

private:
    QList<Artist> m_artists;
};
