#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

#include <vector>

#include "models/artist.h"

class ArtistItem;

// The programme grid: square tiles in as many columns as the window has
// room for at 160 logical pixels each, 2 apart and 2 from the edges. It
// makes tiles only for the rows on screen and binds them to other
// programmes as it scrolls, so 10,000 programmes still cost about a
// screenful of ArtistItem widgets.
class ArtistGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 160;
    static constexpr int spacing = 2;
    static constexpr int padding = 2;

    explicit ArtistGrid(QWidget *parent = nullptr);
    ~ArtistGrid() override;

    // The grid scrolls back to the top.
    void setArtists(QList<Artist> artists);
    const QList<Artist> &artists() const { return m_artists; }
    int count() const { return int(m_artists.size()); }

    // The window width divided by 160, truncated. A window narrower than
    // one column still gets one, so its programmes stay reachable.
    static int columnsForWidth(int windowWidth);
    int columnCount() const { return m_columns; }
    // Width and height of one tile.
    int cellExtent() const;

    // The tile showing index, or nullptr when it is off screen.
    ArtistItem *tileAt(int index) const;
    // Tile widgets made so far: about what fits on screen.
    int tileWidgetCount() const { return int(m_tiles.size()); }
    // Scrolls as little as needed for the tile at index to be in view.
    void ensureIndexVisible(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;

private:
    // The window decides the columns, not the grid's own width.
    void followWindow();
    void updateColumns();
    int rowCount() const;
    int stride() const { return cellExtent() + spacing; }
    void updateScrollRange();
    // Places (and binds) the tiles of the visible rows.
    void layoutTiles();

    QList<Artist> m_artists;
    int m_columns = 1;
    QPointer<QWidget> m_window;
    // Tile i of the grid lives in m_tiles[i % m_tiles.size()], so a tile
    // that stays on screen keeps its widget (and its focus) while others
    // scroll.
    std::vector<ArtistItem *> m_tiles;
    std::vector<int> m_boundIndex; // per widget, -1 when unbound
    // The range whose tiles are chained in Tab order.
    int m_chainedFirst = -1;
    int m_chainedLast = -1;
};
