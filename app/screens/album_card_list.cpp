/*
 * Feeds the stored album list to the recycling base. createRow makes an empty card, bindRow binds
 * it to m_albums by index, and a tap becomes albumTapped with the row's current index.
 */
#include "album_card_list.h"

#include <utility>

#include "screens/album_card.h"

AlbumCardList::AlbumCardList(QWidget *parent)
    : RecyclingRowList(parent)
{
    setObjectName(QStringLiteral("albumCardList"));
}

AlbumCardList::~AlbumCardList() = default;

void AlbumCardList::setAlbums(QList<Album> albums)
{
    m_albums = std::move(albums);
    resetRows(int(m_albums.size()));
}

AlbumCard *AlbumCardList::cardAt(int index) const
{
    return static_cast<AlbumCard *>(rowWidgetAt(index));
}

QWidget *AlbumCardList::createRow(QWidget *parent)
{
    auto *card = new AlbumCard(Album {}, parent);
    connect(card, &AlbumCard::tapped, this, [this, card] {
        // The card shows whichever album it was bound to last.
        const int index = indexOfRow(card);
        // Only a non-negative index is reported; otherwise the tap emits nothing.
        if (index >= 0)
            Q_EMIT albumTapped(index);
    });
    return card;
}

void AlbumCardList::bindRow(QWidget *row, int index)
{
    static_cast<AlbumCard *>(row)->bind(m_albums.at(index));
}
