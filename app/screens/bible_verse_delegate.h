#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

class QAbstractItemView;

// Paints a verse row: its text wrapped to the list's width in the row's
// own font, on the page's background; a hovered row lightens, selected
// rows take the accent's tint, the current row of a focused list gets a
// thin ring. Rows are as high as their wrapped text.
class BibleVerseDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int horizontalMargin = 16;
    static constexpr int verticalMargin = 8;
    // The row's card sits this far inside the row.
    static constexpr int cardInset = 4;

    explicit BibleVerseDelegate(QAbstractItemView *view);
    ~BibleVerseDelegate() override;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

private:
    // The width rows are laid out for: the list's visible width.
    int rowWidth(const QStyleOptionViewItem &option) const;

    QPointer<QAbstractItemView> m_view;
};
