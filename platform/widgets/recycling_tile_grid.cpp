/*
 * Lays out a pool of reused square tile widgets in a scrolling grid whose column count comes from
 * the enclosing window's width. Resizing the grid, resizing its window (seen through an event
 * filter) and showing the grid all go through updateColumns, which recomputes the columns, then
 * the scroll range, then the placement. Scrolling and inset changes go straight to layoutTiles.
 * layoutTiles grows the pool to cover every row that can be on screen, puts each visible index in
 * slot index modulo pool size, and rebinds only slots bound to another index. m_boundIndex and the
 * chained Tab range are shared state that resetTiles and pool growth clear.
 */
#include "recycling_tile_grid.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>

#include "widgets/floating_record_room.h"

// A column width of 0 or less becomes 1 and a negative gap becomes 0, so later divisions and
// offsets stay valid.
RecyclingTileGrid::RecyclingTileGrid(int columnWidth, QWidget *parent, int gap)
    : QAbstractScrollArea(parent)
    , m_columnWidth(qMax(1, columnWidth))
    , m_gap(qMax(0, gap))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always on: a bar that came and went with the content would change the
    // tile size, and with it the content height, back and forth.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setBackgroundRole(QPalette::Window);
    // The bottom inset follows the page's floating record through this callback, which hands its
    // pixel room to setBottomInset.
    FloatingRecordRoom::follow(this, [this](int px) { setBottomInset(px); });
}

RecyclingTileGrid::~RecyclingTileGrid() = default;

void RecyclingTileGrid::setBottomInset(int px)
{
    px = qMax(0, px);
    // An unchanged inset returns early, so repeated notifications cause no relayout.
    if (px == m_bottomInset)
        return;
    m_bottomInset = px;
    updateScrollRange();
    layoutTiles();
}

void RecyclingTileGrid::resetTiles(int count)
{
    m_count = qMax(0, count);
    // Clearing every binding makes layoutTiles call bindTile for each visible slot, even where an
    // index lands in the slot it had before.
    std::fill(m_boundIndex.begin(), m_boundIndex.end(), -1);
    m_chainedFirst = m_chainedLast = -1;
    updateScrollRange();
    // When the bar is already at 0, no scroll happens and nothing is laid out, so the explicit
    // layoutTiles below does the rebinding.
    verticalScrollBar()->setValue(0);
    layoutTiles();
}

int RecyclingTileGrid::columnsForWidth(int windowWidth, int columnWidth)
{
    // For example, a window 1000 wide with column width 240 gives 4 columns, and a window 100 wide
    // gives 0, which becomes 1.
    return qMax(1, windowWidth / qMax(1, columnWidth));
}

int RecyclingTileGrid::cellExtent() const
{
    // With viewport width 500, gap 4 and 4 columns, room is 500 - 8 - 12 = 480, so each cell is
    // 120.
    const int room = viewport()->width() - 2 * m_gap - (m_columns - 1) * m_gap;
    return qMax(1, room / m_columns);
}

int RecyclingTileGrid::rowCount() const
{
    // Rounds up: 10 entries in 4 columns make 3 rows.
    return (m_count + m_columns - 1) / m_columns;
}

void RecyclingTileGrid::followWindow()
{
    QWidget *w = window();
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    // A grid that is its own window gets no filter, because its own resizeEvent already covers it.
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
}

void RecyclingTileGrid::updateColumns()
{
    followWindow();
    // The columns follow the window's width even when the grid itself is narrower.
    m_columns = columnsForWidth(m_window ? m_window->width() : width(), m_columnWidth);
    updateScrollRange();
    layoutTiles();
}

bool RecyclingTileGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        updateColumns();
    // The base result is returned, so the window still receives its resize.
    return QAbstractScrollArea::eventFilter(watched, event);
}

void RecyclingTileGrid::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateColumns();
}

void RecyclingTileGrid::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    // The page may have moved to another window while hidden (a navigator
    // takes pages in after they are made).
    updateColumns();
}

void RecyclingTileGrid::scrollContentsBy(int, int)
{
    layoutTiles();
}

QSize RecyclingTileGrid::viewportSizeHint() const
{
    return QSize(4 * m_columnWidth, 3 * m_columnWidth);
}

void RecyclingTileGrid::updateScrollRange()
{
    const int viewHeight = viewport()->height();
    const int rows = rowCount();
    // An empty grid has no last row to free.
    const int content = rows == 0 ? 0 : 2 * m_gap + rows * stride() - m_gap + m_bottomInset;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, content - viewHeight));
    bar->setPageStep(qMax(1, viewHeight));
    bar->setSingleStep(qMax(1, stride() / 3));
}

void RecyclingTileGrid::layoutTiles()
{
    const int viewHeight = viewport()->height();
    // An empty grid or a zero-height viewport hides every tile and makes no new ones.
    if (m_count == 0 || viewHeight <= 0) {
        for (QWidget *tile : m_tiles)
            tile->hide();
        return;
    }
    const int cell = cellExtent();
    const int s = stride();
    const int scroll = verticalScrollBar()->value();
    const int firstRow = qMax(0, (scroll - m_gap) / s);
    // With scroll 300, viewHeight 400, stride 124 and gap 4, the rows run from 296/124 = 2 to
    // 696/124 = 5, capped at the last row.
    const int lastRow = qMin(rowCount() - 1, qMax(0, scroll + viewHeight - m_gap) / s);
    const int first = firstRow * m_columns;
    const int last = qMin(m_count - 1, (lastRow + 1) * m_columns - 1);

    // Enough widgets for every row that can be partly on screen at once.
    const std::size_t capacity = std::size_t((viewHeight / s + 2) * m_columns);
    // The pool only grows, and the visible indices form one contiguous run no longer than the
    // pool, so no two of them share a slot.
    if (m_tiles.size() < capacity) {
        while (m_tiles.size() < capacity) {
            QWidget *tile = createTile(viewport());
            tile->hide();
            m_tiles.push_back(tile);
        }
        // The index-to-widget mapping changed with the pool's size.
        m_boundIndex.assign(m_tiles.size(), -1);
        m_chainedFirst = m_chainedLast = -1;
    }

    std::vector<bool> used(m_tiles.size(), false);
    for (int i = first; i <= last; ++i) {
        const std::size_t slot = std::size_t(i) % m_tiles.size();
        QWidget *tile = m_tiles[slot];
        // A slot still showing i keeps its binding, so a tile that stays on screen is not rebound
        // while the grid scrolls.
        if (m_boundIndex[slot] != i) {
            bindTile(tile, i);
            m_boundIndex[slot] = i;
        }
        const int row = i / m_columns;
        const int column = i % m_columns;
        // With 4 columns, stride 124 and gap 4, index 5 goes to row 1, column 1, at x 128 and y
        // 128 - scroll.
        tile->setGeometry(m_gap + column * s, m_gap + row * s - scroll, cell, cell);
        tile->show();
        used[slot] = true;
    }
    for (std::size_t slot = 0; slot < m_tiles.size(); ++slot) {
        if (!used[slot])
            m_tiles[slot]->hide();
    }

    // Tab runs through the tiles on screen in reading order, whichever
    // widgets they happen to live in.
    if (first != m_chainedFirst || last != m_chainedLast) {
        // Only consecutive visible indices are linked, so Tab leaves the last visible tile for
        // whatever follows the grid.
        for (int i = first; i < last; ++i)
            setTabOrder(
                m_tiles[std::size_t(i) % m_tiles.size()], m_tiles[std::size_t(i + 1) % m_tiles.size()]);
        m_chainedFirst = first;
        m_chainedLast = last;
    }
}

QWidget *RecyclingTileGrid::tileWidgetAt(int index) const
{
    if (index < 0 || index >= m_count || m_tiles.empty())
        return nullptr;
    const std::size_t slot = std::size_t(index) % m_tiles.size();
    // The slot may hold another index or be hidden; either way index is not on screen.
    if (m_boundIndex[slot] != index || m_tiles[slot]->isHidden())
        return nullptr;
    return m_tiles[slot];
}

void RecyclingTileGrid::ensureIndexVisible(int index)
{
    if (index < 0 || index >= m_count)
        return;
    // The top is in content coordinates, the same ones as the scroll bar's value.
    const int top = m_gap + (index / m_columns) * stride();
    // A tile in the bottom inset is under what floats there.
    const int clearHeight = qMax(cellExtent(), viewport()->height() - m_bottomInset);
    QScrollBar *bar = verticalScrollBar();
    if (top < bar->value())
        bar->setValue(top);
    else if (top + cellExtent() > bar->value() + clearHeight)
        bar->setValue(top + cellExtent() - clearHeight);
}
