/*
 * Gives the recycling row list its episode rows. setSongs stores the episodes and what they are
 * listed under, then resets the row count. The base list asks createRow for widgets and bindRow to
 * point a widget at an index. Every row made shares the list's one SongDownloads, so a download's
 * progress follows the episode rather than the widget that happens to show it.
 */
#include "song_item_list.h"

#include <utility>

#include "screens/song_downloads.h"

SongItemList::SongItemList(QWidget *parent)
    : SongItemList(SongItem::Options::programme(), parent)
{ }

SongItemList::SongItemList(SongItem::Options rows, QWidget *parent)
    : RecyclingRowList(parent)
    , m_rowOptions(rows)
    , m_downloads(new SongDownloads(this))
{
    setObjectName(QStringLiteral("songItemList"));
}

SongItemList::~SongItemList() = default;

void SongItemList::setSongs(QList<Song> songs, Artist artist)
{
    m_songs = std::move(songs);
    m_listedUnder = std::move(artist);
    resetRows(int(m_songs.size()));
}

void SongItemList::setSongs(QList<Song> songs, std::optional<AlbumCategory> albumCategory)
{
    m_songs = std::move(songs);
    m_listedUnder = std::move(albumCategory);
    resetRows(int(m_songs.size()));
}

SongItem *SongItemList::rowAt(int index) const
{
    return static_cast<SongItem *>(rowWidgetAt(index));
}

QWidget *SongItemList::createRow(QWidget *parent)
{
    auto *row = new SongItem(m_rowOptions, parent);
    row->setDownloads(m_downloads);
    return row;
}

void SongItemList::bindRow(QWidget *row, int index)
{
    // The lambda captures the index, not the song, so a tap reports the position the row was bound
    // to.
    auto onTap = [this, index] {
        if (!m_onTap)
            return;
        // A copy: the action may replace the list's episodes while it runs.
        const TapAction tap = m_onTap;
        tap(index);
    };
    // std::visit calls the SongItem::bind overload that matches what the variant holds: an Artist,
    // or an optional album category.
    std::visit(
        [&](const auto &listedUnder) {
            static_cast<SongItem *>(row)->bind(m_songs.at(index), listedUnder, onTap);
        },
        m_listedUnder);
}

QList<QWidget *> SongItemList::focusChainOf(QWidget *row) const
{
    return static_cast<SongItem *>(row)->focusChain();
}
