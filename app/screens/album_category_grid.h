#pragma once

#include <QList>
#include <QWidget>

#include "models/album_category.h"

class AlbumCategoryItem;

// The album category tiles in rows of a given number of columns: square
// tiles, 4 apart, 4 from the edges, in list order. Its height follows its
// width, so it sits in a scroll area that resizes it. A blank room of
// bottomInset() below the last row lets the last tiles scroll out from
// under a record floating over the scroll area's bottom edge; it follows
// the page's floating record by itself.
//
// A category list is a handful of entries chosen by id from the app's own
// category file, so every tile is a widget of its own.
class AlbumCategoryGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spacing = 4;
    static constexpr int padding = 4;

    explicit AlbumCategoryGrid(QWidget *parent = nullptr);
    ~AlbumCategoryGrid() override;

    // Replaces every tile.
    void setAlbumCategories(const QList<AlbumCategory> &albumCategories);
    QList<AlbumCategoryItem *> tiles() const { return m_tiles; }

    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Width and height of one tile at a grid width.
    int tileExtent(int width) const;

    void setBottomInset(int px);
    int bottomInset() const { return m_bottomInset; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutTiles();

    QList<AlbumCategoryItem *> m_tiles;
    int m_columns = 1;
    int m_bottomInset = 0;
};
