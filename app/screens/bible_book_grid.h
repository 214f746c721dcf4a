#pragma once

#include <QList>

#include "models/bible_book.h"
#include "widgets/recycling_tile_grid.h"

class BibleBookItem;

// The book tiles of one testament, in list order, in as many columns as
// the window has room for at 120 logical pixels each.
class BibleBookGrid : public RecyclingTileGrid
{
    Q_OBJECT
public:
    static constexpr int bookColumnWidth = 120;

    explicit BibleBookGrid(QWidget *parent = nullptr);
    ~BibleBookGrid() override;

    // The grid scrolls back to the top.
    void setBooks(QList<BibleBook> books);
    const QList<BibleBook> &books() const { return m_books; }

    // The window width divided by 120, truncated; at least 1.
    static int columnsForWidth(int windowWidth);

    // The tile showing index, or nullptr when it is off screen.
    BibleBookItem *tileAt(int index) const;

protected:
    QWidget *createTile(QWidget *parent) override;
    void bindTile(QWidget *tile, int index) override;

private:
    QList<BibleBook> m_books;
};
