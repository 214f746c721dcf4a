#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"
#include "models/song_texts.h"
#include "widgets/tappable_card.h"

class ElidedLabel;
class NetworkAvatar;
class QProgressBar;
class QToolButton;
class SharePopupMenuAndroid;
class SongDownloads;

// The episode row of the episode lists: a card, tappable as a whole, with
// the episode's title and programme-and-date line and, at its end, its web
// page, download and share buttons. While a download of the episode runs
// the row also shows its progress and a cancel button.
//
// A programme's row starts with the episode's artwork (when it has one)
// and always has its second line. An album's row has a second line only
// for a programme's episode, and ends with a button for the episode's
// text when it has one.
//
// Rows hold nothing of their own beyond what they show: a long list makes
// rows only for what is on screen and binds them to other episodes as it
// scrolls (see SongItemList), and keeps the downloads for all of them.
class SongItem : public TappableCard
{
    Q_OBJECT
public:
    using TapAction = std::function<void()>;

    // What a row is made to show; fixed for its life.
    struct Options
    {
        enum class Texts { Programme, Album };
        // Which lines, share and file name the episode gets.
        Texts texts = Texts::Programme;
        // The episode's square picture before the texts.
        bool artwork = true;
        // A button opening the episode's text, when it has one.
        bool textPageButton = false;

        static Options programme() { return {}; }
        static Options album() { return { Texts::Album, false, true }; }
    };

    static const QString webPageTip;
    static const QString downloadTip;
    static const QString cancelDownloadTip;
    static const QString shareTip;
    static const QString textTip;

    explicit SongItem(Options options, QWidget *parent = nullptr);
    // A programme's episode row, bound.
    SongItem(Song song, Artist artist, TapAction onTap, QWidget *parent = nullptr);
    ~SongItem() override;

    // Shows another episode. The lines and the file name follow the row's
    // options; the share follows what the episode is listed under: a
    // programme's episode shares the programme's words and cover, an
    // album's episode the album's words and its category's picture (none
    // without a category).
    void bind(Song song, const Artist &artist, TapAction onTap);
    void bind(Song song, const std::optional<AlbumCategory> &albumCategory, TapAction onTap);

    const Options &options() const { return m_options; }
    const Song &song() const { return m_song; }

    // Where the row's downloads are kept and followed. A list hands all its
    // rows the same one; a row given none keeps its own.
    void setDownloads(SongDownloads *downloads);
    SongDownloads *downloads();

    // The focusable parts in Tab order, the card first.
    QList<QWidget *> focusChain() const;

private:
    void build();
    void present(Song song, const SongTexts::Share &share, TapAction onTap);
    void refreshDownload();
    void openWebPage();
    void openTextPage();
    void startDownload();
    void tap();

    const Options m_options;
    Song m_song;
    TapAction m_onTap;
    QPointer<SongDownloads> m_downloads;

    NetworkAvatar *m_avatar = nullptr;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    QProgressBar *m_progress = nullptr;
    QToolButton *m_webPageButton = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
    SharePopupMenuAndroid *m_shareButton = nullptr;
    QToolButton *m_textButton = nullptr;
};
