#pragma once

#include <QList>

#include "models/album.h"
#include "widgets/recycling_row_list.h"

class AlbumCard;

// The albums of an album category, one card each in list order, made only
// for what is on screen.
class AlbumCardList : public RecyclingRowList
{
    Q_OBJECT
public:
    explicit AlbumCardList(QWidget *parent = nullptr);
    ~AlbumCardList() override;

    // The list scrolls back to the top.
    void setAlbums(QList<Album> albums);
    const QList<Album> &albums() const { return m_albums; }

    // The card showing index, or nullptr when it is off screen.
    AlbumCard *cardAt(int index) const;

Q_SIGNALS:
    void albumTapped(int index);

protected:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int index) override;

private:
    QList<Album> m_albums;
};
