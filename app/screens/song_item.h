#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "models/artist.h"
#include "models/song.h"

class NetworkAvatar;
class QLabel;
class QProgressBar;
class QToolButton;
class SharePopupMenuAndroid;
class SongDownloads;

// The episode row of a programme's episode list and of the queue list: a
// card, tappable as a whole, with the episode's artwork (when it has one),
// its title and programme-and-date line, and at the end its web page,
// download and share buttons. While a download of the episode runs the
// row also shows its progress and a cancel button.
//
// Rows hold nothing of their own beyond what they show: a long list makes
// rows only for what is on screen and binds them to other episodes as it
// scrolls (see SongItemList), and keeps the downloads for all of them.
class SongItem : public QFrame
{
    Q_OBJECT
public:
    using TapAction = std::function<void()>;

    static const QString webPageTip;
    static const QString downloadTip;
    static const QString cancelDownloadTip;
    static const QString shareTip;

    SongItem(Song song, Artist artist, TapAction onTap, QWidget *parent = nullptr);
    ~SongItem() override;

    // Shows another episode in this row.
    void bind(Song song, Artist artist, TapAction onTap);

    const Song &song() const { return m_song; }
    const Artist &artist() const { return m_artist; }

    // Where the row's downloads are kept and followed. A list hands all its
    // rows the same one; a row given none keeps its own.
    void setDownloads(SongDownloads *downloads);
    SongDownloads *downloads();

    // The focusable parts in Tab order, the card first.
    QList<QWidget *> focusChain() const;

    // What the row shows and hands on, for lists and tests.
    //
    // Programme and date: "artistName-time"; a missing part is left out
    // with its dash ("artistName", "time", or "").
    static QString artistTime(const Song &song);
    // The title, or the programme and date when the episode has none.
    static QString titleText(const Song &song);
    // The episode's artwork, else the programme cover when the programme
    // has artwork, else none.
    static std::optional<QString> sharePoster(const Song &song, const Artist &artist);
    // "artistName-time.mp3"; an episode with neither part is named after
    // its title, then its id, so the file never is a bare ".mp3".
    static QString downloadFileName(const Song &song);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void refresh();
    void refreshDownload();
    void openWebPage();
    void startDownload();
    void tap();

    Song m_song;
    Artist m_artist;
    TapAction m_onTap;
    QPointer<SongDownloads> m_downloads;
    bool m_pressed = false;

    NetworkAvatar *m_avatar = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QProgressBar *m_progress = nullptr;
    QToolButton *m_webPageButton = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
    SharePopupMenuAndroid *m_shareButton = nullptr;
};
