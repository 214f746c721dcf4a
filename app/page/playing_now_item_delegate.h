#pragma once

#include <QCache>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>

#include "widgets/image_requests.h"

class QAbstractItemView;

// Paints the rows of the queue list (no widget per row: a queue can hold
// thousands of entries): a card with, on the left, a 40-wide cell showing
// the music note for the current entry or the 1-based place otherwise,
// then the episode. Programme rows carry the episode's square picture, two
// lines of text and the web page, download and share controls; album rows
// one or two lines of text.
//
// A left press and release on the same row is a tap: on a control it
// triggers that control, elsewhere it taps the row.
class PlayingNowItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Control { None, WebPage, Download, Share };
    Q_ENUM(Control)

    static constexpr int numberCellWidth = 40;
    static constexpr int avatarSize = 40;
    static constexpr int controlSize = 36;
    static constexpr int oneLineHeight = 52;
    static constexpr int twoLineHeight = 66;
    static constexpr int minimumRowWidth = 200;

    explicit PlayingNowItemDelegate(QAbstractItemView *view);
    ~PlayingNowItemDelegate() override;

    void paint(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }

    // The controls a row shows, left to right (none for album rows).
    QList<Control> controlsOf(const QModelIndex &index) const;
    // Where a control of a row drawn in rowRect lies; empty when the row
    // does not show it.
    QRect controlRect(const QRect &rowRect, const QModelIndex &index, Control control) const;
    Control controlAt(const QRect &rowRect, const QModelIndex &index, const QPoint &pos) const;
    // The control's tooltip and menu text.
    static QString controlLabel(Control control);

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

Q_SIGNALS:
    void tapped(const QModelIndex &index);
    void controlTriggered(const QModelIndex &index, PlayingNowItemDelegate::Control control);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;

private:
    // The round picture at an address, or null while it loads (the load is
    // started here) or when it failed.
    QPixmap avatar(const QString &address, qreal dpr) const;
    // A picture that arrived (null when it failed).
    void settleAvatar(const QString &address, const QImage &image, qreal dpr) const;
    void keepAvatar(const QString &address, const QImage &image, qreal dpr) const;

    QPointer<QAbstractItemView> m_view;
    // Round cuts of the pictures of the rows seen lately.
    mutable QCache<QString, QPixmap> m_avatars;
    mutable QSet<QString> m_loading;
    mutable QSet<QString> m_failed;
    ImageRequests m_images;

    QPersistentModelIndex m_pressedIndex;
    Control m_pressedControl = Control::None;
};
