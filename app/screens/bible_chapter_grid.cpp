/*
 * Fills a RecyclingTileGrid with BibleChapterItem tiles of one book. setChapters stores the list
 * before resetTiles so the base's bindTile calls read it, and every tile is bound with the same
 * book.
 */
#include "bible_chapter_grid.h"

#include <utility>

#include "screens/bible_chapter_item.h"

BibleChapterGrid::BibleChapterGrid(BibleBook book, QWidget *parent)
    : RecyclingTileGrid(chapterColumnWidth, parent)
    , m_book(std::move(book))
{
    setObjectName(QStringLiteral("bibleChapterGrid"));
}

BibleChapterGrid::~BibleChapterGrid() = default;

void BibleChapterGrid::setChapters(QList<BibleChapter> chapters)
{
    m_chapters = std::move(chapters);
    resetTiles(int(m_chapters.size()));
}

// With 80-pixel columns, a 500-wide window gives 6 columns.
int BibleChapterGrid::columnsForWidth(int windowWidth)
{
    return RecyclingTileGrid::columnsForWidth(windowWidth, chapterColumnWidth);
}

BibleChapterItem *BibleChapterGrid::tileAt(int index) const
{
    return static_cast<BibleChapterItem *>(tileWidgetAt(index));
}

QWidget *BibleChapterGrid::createTile(QWidget *parent)
{
    return new BibleChapterItem(parent);
}

void BibleChapterGrid::bindTile(QWidget *tile, int index)
{
    // Each bind copies the grid's book into the tile, so a tap still knows its book.
    static_cast<BibleChapterItem *>(tile)->bind(m_book, m_chapters.at(index));
}
