/*
 * Shows `count` equal tiles in one horizontally scrolling row, but creates widgets through
 * createTile only for as many indices as the viewport spans, and re-points them with bindTile as
 * the strip scrolls. m_tiles and m_boundIndex run in parallel: slot s holds a widget and the index
 * it was last bound to, or -1. Every path that changes what is in view ends in layoutTiles.
 * Scrolling reaches it through scrollContentsBy and a viewport resize through the event filter.
 * setCount also ends there, after first unbinding every slot so each visible tile is bound again.
 */
#include "search_tile_strip.h"

#include <QEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

SearchTileStrip::SearchTileStrip(QSize tileSize, CreateTile createTile, BindTile bindTile, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_tileSize(tileSize)
    , m_createTile(std::move(createTile))
    , m_bindTile(std::move(bindTile))
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFixedHeight(stripHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setBackgroundRole(QPalette::Window);
    // An arrow click scrolls a quarter of one tile plus its spacing.
    horizontalScrollBar()->setSingleStep(stride() / 4);
    // The bar coming or going changes the viewport's height: the tiles
    // stay centred in what is left.
    viewport()->installEventFilter(this);
}

SearchTileStrip::~SearchTileStrip() = default;

void SearchTileStrip::setCount(int count)
{
    m_count = qMax(0, count);
    // Unbinding every slot makes bindTile run for each tile in view even where its index stays the
    // same.
    std::fill(m_boundIndex.begin(), m_boundIndex.end(), -1);
    updateScrollRange();
    // When the value is already 0, setting it scrolls nothing and scrollContentsBy is not called,
    // so the layout below runs explicitly.
    horizontalScrollBar()->setValue(0);
    layoutTiles();
}

int SearchTileStrip::contentWidth() const
{
    if (m_count == 0)
        return 0;
    // With a tile width of 100, three tiles take 8 + 300 + 16 + 8 = 332.
    return 2 * margin + m_count * m_tileSize.width() + (m_count - 1) * spacing;
}

void SearchTileStrip::updateScrollRange()
{
    QScrollBar *bar = horizontalScrollBar();
    bar->setPageStep(viewport()->width());
    // The maximum puts the last tile's right margin at the viewport's right edge; content narrower
    // than the viewport gives a range of 0..0.
    bar->setRange(0, qMax(0, contentWidth() - viewport()->width()));
}

QWidget *SearchTileStrip::tileAt(int index) const
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_boundIndex[i] == index && m_tiles[i]->isVisibleTo(viewport()))
            return m_tiles[i];
    }
    return nullptr;
}

void SearchTileStrip::ensureIndexVisible(int index)
{
    if (index < 0 || index >= m_count)
        return;
    QScrollBar *bar = horizontalScrollBar();
    const int left = margin + index * stride();
    const int right = left + m_tileSize.width();
    // Scrolls so the tile's left margin meets the left edge, or else its right margin meets the
    // right edge. E.g. tile width 100, viewport 500, value 0: index 10 spans 1088..1188, so the
    // value becomes 1196 - 500 = 696.
    if (left - margin < bar->value())
        bar->setValue(left - margin);
    else if (right + margin > bar->value() + viewport()->width())
        bar->setValue(right + margin - viewport()->width());
}

void SearchTileStrip::layoutTiles()
{
    const int offset = horizontalScrollBar()->value();
    const int viewWidth = viewport()->width();
    int first = 0;
    int last = -1;
    if (m_count > 0 && viewWidth > 0) {
        // Integer division truncates toward zero, so at offset 0 the -8 gives index 0. E.g. stride
        // 108, viewport 500, offset 0: last is 492 / 108 = 4, so indices 0..4 are laid out, the
        // last one partly shown.
        first = std::clamp((offset - margin) / stride(), 0, m_count - 1);
        last = std::clamp((offset + viewWidth - margin) / stride(), 0, m_count - 1);
    }
    const std::size_t needed = std::size_t(qMax(0, last - first + 1));
    if (needed > m_tiles.size()) {
        while (m_tiles.size() < needed) {
            QWidget *tile = m_createTile(viewport());
            tile->setFixedSize(m_tileSize);
            tile->installEventFilter(this);
            tile->hide();
            m_tiles.push_back(tile);
            m_boundIndex.push_back(-1);
        }
        // The widget of each index moved: bind them all afresh.
        std::fill(m_boundIndex.begin(), m_boundIndex.end(), -1);
    }

    const int top = qMax(0, (viewport()->height() - m_tileSize.height()) / 2);
    std::vector<bool> used(m_tiles.size(), false);
    QWidget *previous = nullptr;
    for (int index = first; index <= last; ++index) {
        // Consecutive indices land in distinct slots while no more than m_tiles.size() are in
        // view, which the growth above ensures. A tile that stays in view keeps its slot from one
        // scroll to the next.
        const std::size_t slot = std::size_t(index) % m_tiles.size();
        QWidget *tile = m_tiles[slot];
        if (m_boundIndex[slot] != index) {
            m_boundIndex[slot] = index;
            m_bindTile(tile, index);
        }
        tile->move(margin + index * stride() - offset, top);
        tile->show();
        used[slot] = true;
        if (previous)
            QWidget::setTabOrder(previous, tile);
        previous = tile;
    }
    for (std::size_t slot = 0; slot < m_tiles.size(); ++slot) {
        if (!used[slot]) {
            m_tiles[slot]->hide();
            m_boundIndex[slot] = -1;
        }
    }
}

bool SearchTileStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::Resize) {
        updateScrollRange();
        layoutTiles();
    }
    if (event->type() == QEvent::FocusIn) {
        const auto it = std::find(m_tiles.begin(), m_tiles.end(), watched);
        if (it != m_tiles.end())
            ensureIndexVisible(m_boundIndex[std::size_t(it - m_tiles.begin())]);
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void SearchTileStrip::scrollContentsBy(int, int)
{
    layoutTiles();
}

QSize SearchTileStrip::viewportSizeHint() const
{
    return QSize(contentWidth(), stripHeight);
}
