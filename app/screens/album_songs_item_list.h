#pragma once

#include <QList>

#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "models/song.h"
#include "screens/recycling_row_list.h"

class AlbumSongsItem;
class SongDownloads;

// The episodes of an album, one AlbumSongsItem per episode in list order,
// made only for what is on screen: an album of 10,000 episodes still has
// about a screenful of row widgets. The list keeps the downloads of its
// rows, so a download's progress stays with its episode however the rows
// are reused.
class AlbumSongsItemList : public RecyclingRowList
{
    Q_OBJECT
public:
    explicit AlbumSongsItemList(QWidget *parent = nullptr);
    ~AlbumSongsItemList() override;

    // The episodes, their album and its category (absent when the album was
    // opened without one); the list scrolls back to the top.
    void setSongs(QList<Song> songs, Album album, std::optional<AlbumCategory> albumCategory);
    const QList<Song> &songs() const { return m_songs; }

    // The row showing index, or nullptr when it is off screen.
    AlbumSongsItem *rowAt(int index) const;
    SongDownloads *downloads() const { return m_downloads; }

protected:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int index) override;
    QList<QWidget *> focusChainOf(QWidget *row) const override;

private:
    QList<Song> m_songs;
    Album m_album;
    std::optional<AlbumCategory> m_albumCategory;
    SongDownloads *m_downloads = nullptr;
};
