#pragma once

#include <QAbstractScrollArea>
#include <QPointer>

#include <vector>

#include "platform_export.h"

// A grid of square tiles in as many columns as the window has room for at
// a given column width, a given gap apart and from the edges (4 unless
// told). It makes tiles only
// for the rows on screen and binds them to other entries as it scrolls, so
// a long list still costs about a screenful of tile widgets.
//
// A blank room of bottomInset() below the last row lets its tiles scroll
// out from under a record floating over the grid's bottom edge; it follows
// the page's floating record by itself.
//
// A subclass makes its tiles (createTile), binds a tile to an entry
// (bindTile) and calls resetTiles() when its entries change.
class LUMORA_PLATFORM_EXPORT RecyclingTileGrid : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int defaultGap = 4;

    explicit RecyclingTileGrid(int columnWidth, QWidget *parent = nullptr, int gap = defaultGap);
    ~RecyclingTileGrid() override;

    int count() const { return m_count; }
    int columnWidth() const { return m_columnWidth; }
    // Between tiles and between the tiles and the edges.
    int gap() const { return m_gap; }

    // The window width divided by the column width, truncated. A window
    // narrower than one column still gets one, so its entries stay
    // reachable rather than vanishing.
    static int columnsForWidth(int windowWidth, int columnWidth);
    int columnCount() const { return m_columns; }
    // Width and height of one tile.
    int cellExtent() const;

    // The tile showing index, or nullptr when it is off screen.
    QWidget *tileWidgetAt(int index) const;
    // Tile widgets made so far: about what fits on screen.
    int tileWidgetCount() const { return int(m_tiles.size()); }
    // Scrolls as little as needed for the tile at index to be in view,
    // above the bottom inset.
    void ensureIndexVisible(int index);

    void setBottomInset(int px);
    int bottomInset() const { return m_bottomInset; }

protected:
    // The entries changed: count of them now; every tile is bound afresh
    // and the grid scrolls back to the top.
    void resetTiles(int count);

    // A new, unbound tile (hidden until it is placed).
    virtual QWidget *createTile(QWidget *parent) = 0;
    virtual void bindTile(QWidget *tile, int index) = 0;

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
    int stride() const { return cellExtent() + m_gap; }
    void updateScrollRange();
    // Places (and binds) the tiles of the visible rows.
    void layoutTiles();

    const int m_columnWidth;
    const int m_gap;
    int m_count = 0;
    int m_columns = 1;
    int m_bottomInset = 0;
    QPointer<QWidget> m_window;
    // Tile i of the grid lives in m_tiles[i % m_tiles.size()], so a tile
    // that stays on screen keeps its widget (and its focus) while others
    // scroll.
    std::vector<QWidget *> m_tiles;
    std::vector<int> m_boundIndex; // per widget, -1 when unbound
    // The range whose tiles are chained in Tab order.
    int m_chainedFirst = -1;
    int m_chainedLast = -1;
};
