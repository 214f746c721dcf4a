#pragma once

#include <QAbstractScrollArea>
#include <QSize>

#include <functional>
#include <vector>

// A horizontal list of equal tiles that makes tile widgets only for what is
// on screen and binds them to other entries as it scrolls, so a result of
// thousands of entries still costs about a screenful of widgets. The
// strip is stripHeight high; tiles sit margin from its edges, spacing
// apart, centred in its height. Tab runs through the tiles on screen and a
// tile that takes the focus is scrolled into view.
class SearchTileStrip : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int stripHeight = 200;
    static constexpr int margin = 8;
    static constexpr int spacing = 8;

    using CreateTile = std::function<QWidget *(QWidget *parent)>;
    using BindTile = std::function<void(QWidget *tile, int index)>;

    SearchTileStrip(QSize tileSize, CreateTile createTile, BindTile bindTile, QWidget *parent = nullptr);
    ~SearchTileStrip() override;

    // The entries changed: every tile is bound afresh and the strip scrolls
    // back to the start.
    void setCount(int count);
    int count() const { return m_count; }
    QSize tileSize() const { return m_tileSize; }

    // The tile showing index, or nullptr when it is off screen.
    QWidget *tileAt(int index) const;
    // Tile widgets made so far: about what fits on screen.
    int tileWidgetCount() const { return int(m_tiles.size()); }
    // Scrolls as little as needed for the tile at index to be in view.
    void ensureIndexVisible(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;

private:
    int stride() const { return m_tileSize.width() + spacing; }
    int contentWidth() const;
    void updateScrollRange();
    // Places (and binds) the tiles in view.
    void layoutTiles();

    const QSize m_tileSize;
    CreateTile m_createTile;
    BindTile m_bindTile;
    int m_count = 0;
    // Tile i lives in m_tiles[i % m_tiles.size()]: a tile that stays in
    // view keeps its widget (and its focus) while others scroll.
    std::vector<QWidget *> m_tiles;
    std::vector<int> m_boundIndex; // per widget, -1 when unbound
};
