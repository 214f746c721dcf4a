#pragma once

#include <QList>

#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "widgets/recycling_tile_grid.h"

class BibleChapterItem;

// The chapter tiles of one book, in list order, in as many columns as the
// window has room for at 80 logical pixels each.
class BibleChapterGrid : public RecyclingTileGrid
{
    Q_OBJECT
public:
    static constexpr int chapterColumnWidth = 80;

    explicit BibleChapterGrid(BibleBook book, QWidget *parent = nullptr);
    ~BibleChapterGrid() override;

    // The grid scrolls back to the top.
    void setChapters(QList<BibleChapter> chapters);
    const QList<BibleChapter> &chapters() const { return m_chapters; }

    // The window width divided by 80, truncated; at least 1.
    static int columnsForWidth(int windowWidth);

    // The tile showing index, or nullptr when it is off screen.
    BibleChapterItem *tileAt(int index) const;

protected:
    QWidget *createTile(QWidget *parent) override;
    void bindTile(QWidget *tile, int index) override;

private:
    const BibleBook m_book;
    QList<BibleChapter> m_chapters;
};
