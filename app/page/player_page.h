#pragma once

#include <QWidget>

#include <memory>
#include <optional>

class Player;
class QLabel;
class QSpacerItem;
class QToolButton;
class SharePopupMenuAndroid;
class SongModel;
struct Song;

// The full player screen for the current entry of the play queue: a top bar
// with the web page, text page and share actions, the large record, title
// and subtitle, the way to the queue list, and the control strip.
//
// It reads the queue on every change of it, so everything shown (action
// visibility and share inputs included) follows the current entry. The
// strip is made once: it is the strip's creation that starts playback when
// autoPlay is set.
class PlayPage : public QWidget
{
    Q_OBJECT
public:
    explicit PlayPage(bool autoPlay, QWidget *parent = nullptr);
    ~PlayPage() override;

    bool autoPlay() const { return m_autoPlay; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildTopBar();
    QWidget *buildBody();
    void rebuild();
    void updateShares(const std::optional<Song> &song);
    // The gaps of the body are shares of the screen's height.
    void updateSpacing();

    void openWebPage();
    void openTextPage();
    void openQueueList();

    const bool m_autoPlay;
    const std::shared_ptr<SongModel> m_model;

    QToolButton *m_webPageButton = nullptr;
    QToolButton *m_textPageButton = nullptr;
    SharePopupMenuAndroid *m_albumShareButton = nullptr;
    SharePopupMenuAndroid *m_programmeShareButton = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_subtitleLabel = nullptr;
    QSpacerItem *m_topGap = nullptr;
    QSpacerItem *m_recordGap = nullptr;
    QSpacerItem *m_textGap = nullptr;
    Player *m_player = nullptr;
};
