#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>
#include <vector>

#include "models/artist.h"
#include "models/song.h"

class SongDownloads;
class SongItem;

// A scrolling list of episode rows that makes rows only for what is on
// screen: a programme of 10,000 episodes still has about a screenful of
// SongItem widgets, bound to other episodes as the list scrolls. Rows are
// real widgets (not painted by a delegate) because every control in them
// needs to be one: the share button with its own behaviour, tooltips,
// accessible names, Tab focus, and the cancel control of a running
// download.
//
// All rows share one height, so a row's place follows from its index. The
// list keeps the downloads of its rows, so a download's progress stays
// with its episode however the rows are reused. A blank room of
// bottomInset() below the last row lets that row's controls scroll out
// from under a record floating over the list's bottom edge; it follows
// the page's floating record by itself. Up and Down move between rows;
// Tab runs through the rows on screen.
class SongItemList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    using TapAction = std::function<void(int index)>;

    static constexpr int rowGap = 6;
    static constexpr int sideMargin = 8;

    explicit SongItemList(QWidget *parent = nullptr);
    ~SongItemList() override;

    // The episodes and the programme they belong to; the list scrolls back
    // to the top.
    void setSongs(QList<Song> songs, Artist artist);
    // Run with the row's index when a row is tapped.
    void setOnTap(TapAction onTap) { m_onTap = std::move(onTap); }

    const QList<Song> &songs() const { return m_songs; }
    int count() const { return int(m_songs.size()); }

    // Puts the row at index at the top of the visible area, as far as the
    // list's length allows.
    void scrollToIndex(int index);
    // Scrolls as little as needed for the row to be wholly visible and
    // above the bottom inset.
    void ensureIndexVisible(int index);
    // The row at the top of the visible area (-1 when empty).
    int firstVisibleIndex() const;
    // The row widget showing index, or nullptr when it is off screen.
    SongItem *rowAt(int index) const;
    // Row widgets made so far: about what fits on screen.
    int rowWidgetCount() const { return int(m_rows.size()); }
    SongDownloads *downloads() const { return m_downloads; }

    void setBottomInset(int px);
    int bottomInset() const { return m_bottomInset; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize viewportSizeHint() const override;

private:
    int rowHeight();
    int stride() { return rowHeight() + rowGap; }
    int rowTop(int index) { return rowGap + index * stride(); }
    void updateScrollRange();
    // Places (and binds) the rows for the visible range.
    void layoutRows();
    SongItem *makeRow();
    void chainTabOrder(int first, int last);
    // Index of the row holding the focus, or -1.
    int focusedIndex() const;
    void onFocusChanged(QWidget *now);

    QList<Song> m_songs;
    Artist m_artist;
    TapAction m_onTap;
    SongDownloads *m_downloads = nullptr;
    int m_bottomInset = 0;
    int m_rowHeight = 0;
    // Row i of the list lives in m_rows[i % m_rows.size()], so a row that
    // stays on screen keeps its widget (and its focus) while others scroll.
    std::vector<SongItem *> m_rows;
    std::vector<int> m_boundIndex; // per widget, -1 when unbound
    int m_chainedFirst = -1;
    int m_chainedLast = -1;
};
