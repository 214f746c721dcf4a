/*
 * Fills a RecyclingTileGrid with BibleBookItem tiles. The base asks createTile for new tiles and
 * bindTile to point a tile at a book index. setBooks stores the list before resetTiles, so the
 * binds it triggers read the new books.
 */
#include "bible_book_grid.h"

#include <utility>

#include "screens/bible_book_item.h"

BibleBookGrid::BibleBookGrid(QWidget *parent)
    : RecyclingTileGrid(bookColumnWidth, parent)
{
    setObjectName(QStringLiteral("bibleBookGrid"));
}

BibleBookGrid::~BibleBookGrid() = default;

void BibleBookGrid::setBooks(QList<BibleBook> books)
{
    m_books = std::move(books);
    resetTiles(int(m_books.size()));
}

// Delegates to the base with the 120-pixel column, e.g. a 500-wide window gives 4 columns.
int BibleBookGrid::columnsForWidth(int windowWidth)
{
    return RecyclingTileGrid::columnsForWidth(windowWidth, bookColumnWidth);
}

BibleBookItem *BibleBookGrid::tileAt(int index) const
{
    return static_cast<BibleBookItem *>(tileWidgetAt(index));
}

QWidget *BibleBookGrid::createTile(QWidget *parent)
{
    return new BibleBookItem(parent);
}

void BibleBookGrid::bindTile(QWidget *tile, int index)
{
    // at() relies on the base asking only for indexes below the count given to resetTiles.
    static_cast<BibleBookItem *>(tile)->bind(m_books.at(index));
}
