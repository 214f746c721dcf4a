#pragma once

#include <QWidget>

#include <chrono>
#include <memory>

#include "page/playing_now_item_delegate.h"

class PlayingNowListModel;
class QListView;
class SharePopupMenuAndroid;
class SongDownloads;
class SongModel;
struct Song;

// The queue list, opened from the player screen: one row per entry of the
// play queue, the current entry marked, opened scrolled so that the entry
// current at opening is at the top. A tap makes an entry current and raises
// the queue's playNow for a short window, during which the player screen's
// control strip starts it; a programme queue's list then closes itself.
//
// Rows are painted by a delegate over a list model (never one widget per
// row). Their text is copied with Ctrl+C or the row's menu, which also
// holds the row's controls for the keyboard.
class PlayingNowListPage : public QWidget
{
    Q_OBJECT
public:
    static const QString title;
    static constexpr std::chrono::milliseconds playNowWindow { 100 };

    explicit PlayingNowListPage(QWidget *parent = nullptr);
    ~PlayingNowListPage() override;

    QListView *listView() const { return m_list; }
    PlayingNowListModel *listModel() const { return m_model; }

    // A tap on the row at index. Album queues (no programme): the entry
    // becomes current and starts; the list stays. Programme queues: the same,
    // and the list closes when the window ends.
    void tapEntry(int index);
    // The row's text, as copied.
    QString rowText(int row) const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar();
    void scrollToCurrent();
    void copyRow(int row) const;
    void showRowMenu(const QPoint &pos);
    void showMenuFor(const QModelIndex &index, const QPoint &viewportPos);
    void onControl(const QModelIndex &index, PlayingNowItemDelegate::Control control);
    void share(const Song &song);

    std::shared_ptr<SongModel> m_songModel;
    PlayingNowListModel *m_model = nullptr;
    PlayingNowItemDelegate *m_delegate = nullptr;
    QListView *m_list = nullptr;
    // The programme rows' share control: one button, filled per press.
    SharePopupMenuAndroid *m_shareButton = nullptr;
    // Downloads started from the rows; each finishes even if the list
    // closes first.
    SongDownloads *m_downloads = nullptr;
    // The current entry when the list was made; the list scrolls to it once.
    qint64 m_openedAt = 0;
    bool m_scrollScheduled = false;
};
