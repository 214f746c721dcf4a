/*
 * Lays out album category tiles as equal squares in rows of a set number of columns and reports a
 * height that follows the width, so a resizable scroll area can size it. Tiles are rebuilt as a
 * whole on each new list, placed by index on each resize or column change, and the grid's height
 * grows by a bottom inset that follows the page's floating record.
 */
#include "album_category_grid.h"

#include "screens/album_category_item.h"
#include "widgets/floating_record_room.h"

AlbumCategoryGrid::AlbumCategoryGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("albumCategoryGrid"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The record's room arrives in pixels; setBottomInset clamps it and only asks for a new size
    // when it changed.
    FloatingRecordRoom::follow(this, [this](int px) { setBottomInset(px); });
}

AlbumCategoryGrid::~AlbumCategoryGrid() = default;

void AlbumCategoryGrid::setAlbumCategories(const QList<AlbumCategory> &albumCategories)
{
    // The old tiles go before the new ones are made, so tiles and m_tiles never hold a stale
    // entry.
    qDeleteAll(m_tiles);
    m_tiles.clear();
    QWidget *previous = nullptr;
    for (const AlbumCategory &category : albumCategories) {
        auto *tile = new AlbumCategoryItem(category, this);
        m_tiles.append(tile);
        // Tab runs through the tiles in list order.
        if (previous)
            setTabOrder(previous, tile);
        previous = tile;
    }
    layoutTiles();
    // Tiles made as children after the grid is shown stay hidden until shown themselves; they are
    // placed first, so none shows at the grid's corner.
    for (AlbumCategoryItem *tile : std::as_const(m_tiles))
        tile->show();
    updateGeometry();
}

void AlbumCategoryGrid::setColumns(int columns)
{
    // Zero or negative columns become one, which keeps the divisions in tileExtent and
    // heightForWidth away from zero.
    columns = qMax(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    layoutTiles();
    updateGeometry();
}

void AlbumCategoryGrid::setBottomInset(int px)
{
    px = qMax(0, px);
    if (px == m_bottomInset)
        return;
    m_bottomInset = px;
    // The scroll area takes the new height from heightForWidth.
    updateGeometry();
}

int AlbumCategoryGrid::tileExtent(int width) const
{
    // For example, a width of 336 in 2 columns gives (336 - 8 - 4) / 2 = 162; a width too small
    // for the gaps still gives 1.
    return qMax(1, (width - 2 * padding - (m_columns - 1) * spacing) / m_columns);
}

bool AlbumCategoryGrid::hasHeightForWidth() const
{
    return true;
}

int AlbumCategoryGrid::heightForWidth(int width) const
{
    // Rounds up: 5 tiles in 2 columns make 3 rows.
    const int rows = (int(m_tiles.size()) + m_columns - 1) / m_columns;
    // An empty grid has no last tile to free.
    if (rows == 0)
        return 2 * padding;
    // With 5 tiles, 2 columns and a width of 336: 8 + 3 × 162 + 2 × 4 = 502, plus the inset.
    return 2 * padding + rows * tileExtent(width) + (rows - 1) * spacing + m_bottomInset;
}

QSize AlbumCategoryGrid::sizeHint() const
{
    // 160 per column, the width one column asks for.
    const int width = 160 * m_columns;
    return QSize(width, heightForWidth(width));
}

void AlbumCategoryGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void AlbumCategoryGrid::layoutTiles()
{
    const int extent = tileExtent(width());
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / m_columns;
        const int column = i % m_columns;
        m_tiles[i]->setGeometry(
            padding + column * (extent + spacing), padding + row * (extent + spacing), extent, extent);
    }
}
