/*
 * Feeds a recycling list with AlbumSongsItem rows. setSongs stores the episodes, album and
 * category and resets the row count. createRow makes a blank row wired to the list's one
 * SongDownloads, and bindRow points a reused row at an index.
 */
#include "album_songs_item_list.h"

#include <utility>

#include "screens/album_songs_item.h"
#include "screens/song_downloads.h"

AlbumSongsItemList::AlbumSongsItemList(QWidget *parent)
    : RecyclingRowList(parent)
    , m_downloads(new SongDownloads(this))
{
    setObjectName(QStringLiteral("albumSongsItemList"));
}

AlbumSongsItemList::~AlbumSongsItemList() = default;

void AlbumSongsItemList::setSongs(QList<Song> songs, Album album, std::optional<AlbumCategory> albumCategory)
{
    m_songs = std::move(songs);
    m_album = std::move(album);
    m_albumCategory = std::move(albumCategory);
    // One row per episode; an empty list has no rows.
    resetRows(int(m_songs.size()));
}

AlbumSongsItem *AlbumSongsItemList::rowAt(int index) const
{
    // The static_cast holds because createRow makes only AlbumSongsItem rows.
    return static_cast<AlbumSongsItem *>(rowWidgetAt(index));
}

QWidget *AlbumSongsItemList::createRow(QWidget *parent)
{
    auto *row = new AlbumSongsItem(Song {}, 0, {}, m_album, m_albumCategory, parent);
    // All rows share this store, so a download stays with its episode id, whichever row shows it.
    row->setDownloads(m_downloads);
    return row;
}

void AlbumSongsItemList::bindRow(QWidget *row, int index)
{
    // Every row holds the whole list (shared, not copied): a tap plays it.
    static_cast<AlbumSongsItem *>(row)->bind(m_songs.at(index), index, m_songs, m_album, m_albumCategory);
}

QList<QWidget *> AlbumSongsItemList::focusChainOf(QWidget *row) const
{
    return static_cast<AlbumSongsItem *>(row)->focusChain();
}
