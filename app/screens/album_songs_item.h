#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "models/song.h"
#include "screens/tappable_card.h"

class ElidedLabel;
class QProgressBar;
class QToolButton;
class SharePopupMenuAndroid;
class SongDownloads;

// An episode row of an album: a card with the episode's title (one line,
// or two when the episode belongs to a programme) and, at its end, the web
// page, download, share and text buttons. A tap elsewhere on the card plays
// the album's list from this episode in the player screen. While a
// download of the episode runs, a thin bar under the title shows it.
//
// A long list makes rows only for what is on screen and binds them to
// other episodes as it scrolls (see AlbumSongsItemList); the list keeps
// the downloads of all its rows.
class AlbumSongsItem : public TappableCard
{
    Q_OBJECT
public:
    static const QString webPageTip;
    static const QString downloadTip;
    static const QString shareTip;
    static const QString textTip;

    AlbumSongsItem(Song song, int index, QList<Song> songs, Album album,
        std::optional<AlbumCategory> albumCategory, QWidget *parent = nullptr);
    ~AlbumSongsItem() override;

    // Shows another episode in this row.
    void bind(
        Song song, int index, QList<Song> songs, Album album, std::optional<AlbumCategory> albumCategory);

    const Song &song() const { return m_song; }
    int index() const { return m_index; }
    const QList<Song> &songs() const { return m_songs; }
    const Album &album() const { return m_album; }
    const std::optional<AlbumCategory> &albumCategory() const { return m_albumCategory; }

    // Where the row's downloads are kept and followed. A list hands all its
    // rows the same one; a row given none keeps its own.
    void setDownloads(SongDownloads *downloads);
    SongDownloads *downloads();

    // The focusable parts in Tab order, the card first.
    QList<QWidget *> focusChain() const;

    // What the row shows and hands on, for lists and tests.
    //
    // First line: an episode of no programme reads as its title, else its
    // album title (else its album name); a programme's episode as its
    // title, else the programme and date.
    static QString titleText(const Song &song);
    // Second line, only for a programme's episode: "artistName-time".
    static std::optional<QString> subtitleText(const Song &song);
    // Album title + ".mp3"; without an album title the row's title, then
    // the id, so the file never is a bare ".mp3".
    static QString downloadFileName(const Song &song);
    // The title, else the album title: the share's first line.
    static QString shareAuthor(const Song &song);

    // Plays the list from this row's episode.
    void showSongPlayPage();

private:
    void build();
    void refresh();
    void refreshDownload();
    void openWebPage();
    void openTextPage();
    void startDownload();

    Song m_song;
    int m_index = 0;
    QList<Song> m_songs;
    Album m_album;
    std::optional<AlbumCategory> m_albumCategory;
    QPointer<SongDownloads> m_downloads;

    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    QProgressBar *m_progress = nullptr;
    QToolButton *m_webPageButton = nullptr;
    QToolButton *m_downloadButton = nullptr;
    QToolButton *m_cancelButton = nullptr;
    SharePopupMenuAndroid *m_shareButton = nullptr;
    QToolButton *m_textButton = nullptr;
};
