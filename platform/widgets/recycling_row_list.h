#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <vector>

#include "platform_export.h"

// A scrolling list of row widgets that makes rows only for what is on
// screen: a list of 10,000 entries still has about a screenful of row
// widgets, bound to other entries as the list scrolls. Rows are real
// widgets (not painted by a delegate) where their controls need to be:
// buttons with their own behaviour, tooltips, accessible names, Tab focus.
//
// Every row has the same fixed height, so a row's place follows from its
// index. A blank room of topInset() above the first row scrolls with the
// rows (a collapsing header can sit over it); one of bottomInset() below
// the last row lets that row scroll out from under a record floating over
// the list's bottom edge, and follows the page's floating record by itself.
// Up and Down move the focus between rows; Tab runs through the rows on
// screen.
//
// A subclass makes its rows (createRow), binds a row to an entry
// (bindRow) and calls resetRows() when its entries change.
class LUMORA_PLATFORM_EXPORT RecyclingRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr int rowGap = 6;
    static constexpr int sideMargin = 8;

    explicit RecyclingRowList(QWidget *parent = nullptr);
    ~RecyclingRowList() override;

    int count() const { return m_count; }

    void setTopInset(int px);
    int topInset() const { return m_topInset; }
    void setBottomInset(int px);
    int bottomInset() const { return m_bottomInset; }

    // Puts the row at index at the top of the visible area (below the top
    // inset when scrolled to the start), as far as the list's length allows.
    void scrollToIndex(int index);
    // Scrolls as little as needed for the row to be wholly visible and
    // above the bottom inset.
    void ensureIndexVisible(int index);
    // The first row that shows in the visible area (-1 when empty).
    int firstVisibleIndex() const;
    // The row widget showing index, or nullptr when it is off screen.
    QWidget *rowWidgetAt(int index) const;
    // The entry a row widget shows, or -1.
    int indexOfRow(const QWidget *row) const;
    // Row widgets made so far: about what fits on screen.
    int rowWidgetCount() const { return int(m_rows.size()); }
    // Height of every row (made on first use).
    int rowHeight();

protected:
    // The entries changed: count of them now; every row is bound afresh and
    // the list scrolls back to the top.
    void resetRows(int count);

    // A new, unbound row widget (hidden until it is placed).
    virtual QWidget *createRow(QWidget *parent) = 0;
    virtual void bindRow(QWidget *row, int index) = 0;
    // The focusable parts of a row in Tab order, the row first.
    virtual QList<QWidget *> focusChainOf(QWidget *row) const;

    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    QSize viewportSizeHint() const override;

private:
    int stride() { return rowHeight() + rowGap; }
    int rowTop(int index) { return m_topInset + rowGap + index * stride(); }
    void updateScrollRange();
    // Places (and binds) the rows for the visible range.
    void layoutRows();
    QWidget *makeRow();
    void chainTabOrder(int first, int last);
    bool holdsFocus(const QWidget *row) const;
    // Index of the row holding the focus, or -1.
    int focusedIndex() const;
    void onFocusChanged(QWidget *now);

    int m_count = 0;
    int m_topInset = 0;
    int m_bottomInset = 0;
    int m_rowHeight = 0;
    // Row i of the list lives in m_rows[i % m_rows.size()], so a row that
    // stays on screen keeps its widget (and its focus) while others scroll.
    std::vector<QWidget *> m_rows;
    std::vector<int> m_boundIndex; // per widget, -1 when unbound
    int m_chainedFirst = -1;
    int m_chainedLast = -1;
};
