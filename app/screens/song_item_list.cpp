#include "song_item_list.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "screens/floating_record_room.h"
#include "screens/song_downloads.h"
#include "screens/song_item.h"

SongItemList::SongItemList(QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_downloads(new SongDownloads(this))
{
    setObjectName(QStringLiteral("songItemList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    // A row that Tab reaches at the edge of the screen scrolls fully into view.
    connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    FloatingRecordRoom::follow(this, [this](int px) { setBottomInset(px); });
}

SongItemList::~SongItemList() = default;

void SongItemList::setSongs(QList<Song> songs, Artist artist)
{
    if (focusedIndex() >= 0)
        setFocus(Qt::OtherFocusReason);
    m_songs = std::move(songs);
    m_artist = std::move(artist);
    std::fill(m_boundIndex.begin(), m_boundIndex.end(), -1);
    m_chainedFirst = m_chainedLast = -1;
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    layoutRows();
}

void SongItemList::setBottomInset(int px)
{
    px = qMax(0, px);
    if (px == m_bottomInset)
        return;
    m_bottomInset = px;
    updateScrollRange();
    layoutRows();
}

int SongItemList::rowHeight()
{
    if (m_rowHeight == 0) {
        // Every row has the same fixed height; one unshown row tells it.
        const SongItem probe(Song {}, Artist {}, {});
        m_rowHeight = qMax(1, probe.minimumHeight());
    }
    return m_rowHeight;
}

void SongItemList::updateScrollRange()
{
    const int viewHeight = viewport()->height();
    // An empty list has no last row to free.
    const int content = m_songs.isEmpty() ? 0 : rowTop(count()) + m_bottomInset;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, qMax(0, content - viewHeight));
    bar->setPageStep(qMax(1, viewHeight));
    bar->setSingleStep(qMax(1, stride() / 3));
}

int SongItemList::firstVisibleIndex() const
{
    if (m_songs.isEmpty() || m_rowHeight == 0)
        return m_songs.isEmpty() ? -1 : 0;
    const int s = m_rowHeight + rowGap;
    const int above = verticalScrollBar()->value() - rowGap - m_rowHeight;
    return above < 0 ? 0 : qMin(count() - 1, above / s + 1);
}

SongItem *SongItemList::makeRow()
{
    auto *row = new SongItem(Song {}, m_artist, {}, viewport());
    row->setDownloads(m_downloads);
    row->hide();
    return row;
}

void SongItemList::layoutRows()
{
    const int viewHeight = viewport()->height();
    if (m_songs.isEmpty() || viewHeight <= 0) {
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
    const std::size_t needed = std::size_t(qMin(count(), viewHeight / s + 2));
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
    const int last = qMin(count() - 1, qMax(0, scroll + viewHeight - rowGap - 1) / s);
    const std::size_t n = m_rows.size();
    std::vector<bool> used(n, false);
    bool rebound = false;
    for (int index = first; index <= last; ++index) {
        const std::size_t slot = std::size_t(index) % n;
        SongItem *row = m_rows[slot];
        used[slot] = true;
        if (m_boundIndex[slot] != index) {
            // The focus does not ride along to another episode.
            QWidget *focus = QApplication::focusWidget();
            if (focus && (focus == row || row->isAncestorOf(focus)))
                setFocus(Qt::OtherFocusReason);
            row->bind(m_songs.at(index), m_artist, [this, index] {
                if (!m_onTap)
                    return;
                const TapAction tap = m_onTap;
                tap(index);
            });
            m_boundIndex[slot] = index;
            rebound = true;
        }
        row->setGeometry(
            sideMargin, rowTop(index) - scroll, qMax(0, viewport()->width() - 2 * sideMargin), h);
        row->show();
    }
    for (std::size_t slot = 0; slot < n; ++slot) {
        if (used[slot])
            continue;
        QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == m_rows[slot] || m_rows[slot]->isAncestorOf(focus)))
            setFocus(Qt::OtherFocusReason);
        m_rows[slot]->hide();
        m_boundIndex[slot] = -1;
    }
    if (rebound || first != m_chainedFirst || last != m_chainedLast)
        chainTabOrder(first, last);
}

void SongItemList::chainTabOrder(int first, int last)
{
    // Widgets are reused out of order: Tab follows the episodes instead.
    QWidget *previous = nullptr;
    for (int index = first; index <= last; ++index) {
        SongItem *row = rowAt(index);
        if (!row)
            continue;
        for (QWidget *w : row->focusChain()) {
            if (previous)
                QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
    m_chainedFirst = first;
    m_chainedLast = last;
}

SongItem *SongItemList::rowAt(int index) const
{
    if (m_rows.empty() || index < 0 || index >= count())
        return nullptr;
    const std::size_t slot = std::size_t(index) % m_rows.size();
    SongItem *row = m_rows[slot];
    return m_boundIndex[slot] == index && !row->isHidden() ? row : nullptr;
}

int SongItemList::focusedIndex() const
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return -1;
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        SongItem *row = m_rows[slot];
        if (m_boundIndex[slot] >= 0 && (focus == row || row->isAncestorOf(focus)))
            return m_boundIndex[slot];
    }
    return -1;
}

void SongItemList::scrollToIndex(int index)
{
    if (m_songs.isEmpty())
        return;
    updateScrollRange();
    index = qBound(0, index, count() - 1);
    verticalScrollBar()->setValue(rowTop(index) - rowGap);
}

void SongItemList::ensureIndexVisible(int index)
{
    if (index < 0 || index >= count())
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = rowTop(index) - rowGap;
    const int bottom = rowTop(index) + rowHeight() + rowGap;
    // A row in the bottom inset is under what floats there: its share
    // button is hidden from the eye and the mouse.
    const int clearHeight = qMax(bottom - top, viewport()->height() - m_bottomInset);
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + clearHeight)
        bar->setValue(bottom - clearHeight);
}

void SongItemList::onFocusChanged(QWidget *now)
{
    if (!now || !viewport()->isAncestorOf(now))
        return;
    for (std::size_t slot = 0; slot < m_rows.size(); ++slot) {
        SongItem *row = m_rows[slot];
        if (m_boundIndex[slot] >= 0 && (now == row || row->isAncestorOf(now))) {
            ensureIndexVisible(m_boundIndex[slot]);
            return;
        }
    }
}

void SongItemList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void SongItemList::scrollContentsBy(int, int)
{
    // Rows are placed by index, not moved pixel by pixel.
    layoutRows();
}

void SongItemList::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int index = focusedIndex();
        if (index >= 0) {
            const int target = index + (key == Qt::Key_Down ? 1 : -1);
            if (target >= 0 && target < count()) {
                ensureIndexVisible(target);
                if (SongItem *row = rowAt(target))
                    row->setFocus(Qt::TabFocusReason);
            }
            event->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

QSize SongItemList::viewportSizeHint() const
{
    const int rows = qMin(count(), 8);
    const int h = m_rowHeight > 0 ? m_rowHeight : 64;
    return QSize(360, rowGap + rows * (h + rowGap));
}
