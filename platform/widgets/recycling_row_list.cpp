/*
 * Scrolls a list of m_count entries while keeping only enough row widgets to cover the viewport.
 * Entry index is shown in slot index modulo the slot count, and m_boundIndex records which entry
 * each slot is bound to (-1 for none), so bindRow runs only when that changes. layoutRows
 * recomputes the visible range after each scroll, resize, inset change or reset, then rebuilds the
 * Tab order over that range. Before a focused row is rebound, hidden or deleted, the focus moves
 * to the list itself.
 */
#include "recycling_row_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>

#include "widgets/floating_record_room.h"

RecyclingRowList::RecyclingRowList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    // A row that Tab reaches at the edge of the screen scrolls fully into view.
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    FloatingRecordRoom::follow(this, [this](int px) { setBottomInset(px); });
}

RecyclingRowList::~RecyclingRowList() = default;

void RecyclingRowList::setTopInset(int px)
{
    m_topInset = qMax(0, px);
    updateScrollRange();
    layoutRows();
}

void RecyclingRowList::setBottomInset(int px)
{
    px = qMax(0, px);
    // Repeated reports of the same inset cost no new layout.
    if (px == m_bottomInset)
        return;
    m_bottomInset = px;
    updateScrollRange();
    layoutRows();
}

void RecyclingRowList::resetRows(int count)
{
    // Otherwise focus on a row would ride along when the rows are bound to new data.
    if (focusedIndex() >= 0)
        setFocus(Qt::OtherFocusReason);
    m_count = qMax(0, count);
    // Every slot is unbound even where its index stays the same, so all visible rows are bound to
    // the new data. Clearing the chained range forces a new Tab order.
    std::fill(m_boundIndex.begin(), m_boundIndex.end(), -1);
    m_chainedFirst = m_chainedLast = -1;
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    // Called directly because setValue(0) changes nothing when the bar is already at 0.
    layoutRows();
}

QList<QWidget *> RecyclingRowList::focusChainOf(QWidget *row) const
{
    return { row };
}

QWidget *RecyclingRowList::makeRow()
{
    // Reparented in case createRow attached the row elsewhere; it stays hidden until layoutRows
    // places it.
    QWidget *row = createRow(viewport());
    row->setParent(viewport());
    row->hide();
    return row;
}

int RecyclingRowList::rowHeight()
{
    if (m_rowHeight == 0) {
        // Rows have one fixed height; the first row made tells it and
        // stays for later use.
        if (m_rows.empty()) {
            m_rows.push_back(makeRow());
            m_boundIndex.push_back(-1);
        }
        const QWidget *row = m_rows.front();
        // The minimum height wins over the size hint, and the height is at least 1 pixel.
        m_rowHeight = qMax(1, row->minimumHeight() > 0 ? row->minimumHeight() : row->sizeHint().height());
    }
    return m_rowHeight;
}

void RecyclingRowList::updateScrollRange()
{
    const int viewHeight = viewport()->height();
    // An empty list has no last row to free.
    const int content = m_count == 0 ? m_topInset : rowTop(m_count) + m_bottomInset;
    QScrollBar *bar = verticalScrollBar();
    // The range covers only the content beyond one viewport, so content that fits gives a range of
    // 0. A line step is a third of the stride.
    bar->setRange(0, qMax(0, content - viewHeight));
    bar->setPageStep(qMax(1, viewHeight));
    bar->setSingleStep(qMax(1, stride() / 3));
}

int RecyclingRowList::firstVisibleIndex() const
{
    if (m_count == 0)
        return -1;
    if (m_rowHeight == 0)
        return 0;
    const int s = m_rowHeight + rowGap;
    // Measured against the bottom edge of row 0. With no inset, gap 8, height 72 and scroll 100,
    // above is 20, and 20 / 80 + 1 gives index 1. A negative value means row 0 still shows.
    const int above = verticalScrollBar()->value() - m_topInset - rowGap - m_rowHeight;
    return above < 0 ? 0 : qMin(m_count - 1, above / s + 1);
}

void RecyclingRowList::layoutRows()
{
    const int viewHeight = viewport()->height();
    if (m_count == 0 || viewHeight <= 0) {
        for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
            m_rows[slot]->hide();
            m_boundIndex[slot] = -1;
        }
        return;
    }
    const int h = rowHeight();
    const int s = stride();
    const int scroll = verticalScrollBar()->value();

    // At most this many rows meet the visible area at once.
    const std::size_t needed = std::size_t(qMin(m_count, viewHeight / s + 2));
    if (m_rows.size() != needed) {
        if (focusedIndex() >= 0)
            setFocus(Qt::OtherFocusReason);
        while (m_rows.size() > needed) {
            // Later: the row may be the one whose tap led here.
            m_rows.back()->hide();
            m_rows.back()->deleteLater();
            m_rows.pop_back();
        }
        while (m_rows.size() < needed)
            m_rows.push_back(makeRow());
        // Rows are found by index modulo the count: every binding changes.
        m_boundIndex.assign(m_rows.size(), -1);
    }

    const int first = firstVisibleIndex();
    const int below = scroll + viewHeight - 1 - m_topInset - rowGap;
    // With scroll 100, a 600-pixel view, no inset and gap 8, below is 691, and 691 / 80 gives last
    // index 8.
    const int last = below < 0 ? -1 : qMin(m_count - 1, below / s);
    const std::size_t n = m_rows.size();
    std::vector<bool> used(n, false);
    bool rebound = false;
    for (int index = first; index <= last; ++index) {
        // With 9 slots, entries 12 to 20 take slots 3 to 8, then 0 to 2.
        const std::size_t slot = std::size_t(index) % n;
        QWidget *row = m_rows[slot];
        used[slot] = true;
        if (m_boundIndex[slot] != index) {
            // The focus does not ride along to another entry.
            if (holdsFocus(row))
                setFocus(Qt::OtherFocusReason);
            bindRow(row, index);
            m_boundIndex[slot] = index;
            rebound = true;
        }
        row->setGeometry(
            sideMargin, rowTop(index) - scroll, qMax(0, viewport()->width() - 2 * sideMargin), h);
        row->show();
    }
    // Slots outside the visible range are hidden and unbound, so rowWidgetAt reports nothing for
    // them.
    for (std::size_t slot = 0; slot < n; ++slot) {
        if (used[slot])
            continue;
        if (holdsFocus(m_rows[slot]))
            setFocus(Qt::OtherFocusReason);
        m_rows[slot]->hide();
        m_boundIndex[slot] = -1;
    }
    if (rebound || first != m_chainedFirst || last != m_chainedLast)
        chainTabOrder(first, last);
}

void RecyclingRowList::chainTabOrder(int first, int last)
{
    // Widgets are reused out of order: Tab follows the entries instead.
    QWidget *previous = nullptr;
    for (int index = first; index <= last; ++index) {
        QWidget *row = rowWidgetAt(index);
        if (!row)
            continue;
        // The links run across row boundaries, so Tab goes from a row's last widget to the next
        // entry's first.
        for (QWidget *w : focusChainOf(row)) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    // Remembered so that layoutRows can skip the rebuild when neither the range nor any binding
    // changed.
    m_chainedFirst = first;
    m_chainedLast = last;
}

QWidget *RecyclingRowList::rowWidgetAt(int index) const
{
    if (m_rows.empty() || index < 0 || index >= m_count)
        return nullptr;
    const std::size_t slot = std::size_t(index) % m_rows.size();
    QWidget *row = m_rows[slot];
    // A slot that is bound to another entry, or hidden, means this entry is off screen.
    return m_boundIndex[slot] == index && !row->isHidden() ? row : nullptr;
}

int RecyclingRowList::indexOfRow(const QWidget *row) const
{
    // Returns -1 for an unbound row or for a widget that is not one of the list's rows.
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_rows[slot] == row)
            return m_boundIndex[slot];
    }
    return -1;
}

bool RecyclingRowList::holdsFocus(const QWidget *row) const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == row || row->isAncestorOf(focus));
}

int RecyclingRowList::focusedIndex() const
{
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_boundIndex[slot] >= 0 && holdsFocus(m_rows[slot]))
            return m_boundIndex[slot];
    }
    return -1;
}

void RecyclingRowList::scrollToIndex(int index)
{
    if (m_count == 0)
        return;
    // Refreshed first because setValue clamps to the bar's range, which may not yet reach the
    // target.
    updateScrollRange();
    index = qBound(0, index, m_count - 1);
    // The first row goes back to the very start, room above it included.
    verticalScrollBar()->setValue(index == 0 ? 0 : rowTop(index) - rowGap);
}

void RecyclingRowList::ensureIndexVisible(int index)
{
    if (index < 0 || index >= m_count)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = rowTop(index) - rowGap;
    const int bottom = rowTop(index) + rowHeight() + rowGap;
    // A row in the bottom inset is under what floats there: its controls are
    // hidden from the eye and the mouse.
    const int clearHeight = qMax(bottom - top, viewport()->height() - m_bottomInset);
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + clearHeight)
        bar->setValue(bottom - clearHeight);
}

void RecyclingRowList::onFocusChanged(QWidget *now)
{
    // Only focus that lands inside this list's viewport concerns it.
    if (!now || !viewport()->isAncestorOf(now))
        return;
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        if (m_boundIndex[slot] >= 0 && (now == m_rows[slot] || m_rows[slot]->isAncestorOf(now))) {
            ensureIndexVisible(m_boundIndex[slot]);
            return;
        }
    }
}

void RecyclingRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void RecyclingRowList::scrollContentsBy(int, int)
{
    // Rows are placed by index, not moved pixel by pixel.
    layoutRows();
}

void RecyclingRowList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Up and Down move between entries only while a row holds the focus; otherwise the scroll area
    // handles them.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int index = focusedIndex();
        if (index >= 0) {
            const int target = index + (key == Qt::Key_Down ? 1 : -1);
            if (target >= 0 && target < m_count) {
                // Scrolling first binds and shows the target's row, because a change of the bar
                // lays the rows out again before rowWidgetAt looks.
                ensureIndexVisible(target);
                if (QWidget *row = rowWidgetAt(target))
                    row->setFocus(Qt::TabFocusReason);
            }
            // The key is accepted even at either end, so it never reaches the scroll area.
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

QSize RecyclingRowList::viewportSizeHint() const
{
    // Allows up to 8 rows, taking 64 pixels per row until a row has been measured.
    const int rows = qMin(m_count, 8);
    const int h = m_rowHeight > 0 ? m_rowHeight : 64;
    return QSize(360, m_topInset + rowGap + rows * (h + rowGap));
}
