#pragma once

#include "models/album.h"
#include "widgets/tappable_card.h"

class QLabel;

// An album of the search results: a square card, tappable as a whole, with
// the album's name. A tap opens the album on top of the search screen,
// without an album category.
class SearchAlbumCard : public TappableCard
{
    Q_OBJECT
public:
    static constexpr int side = 150;

    explicit SearchAlbumCard(QWidget *parent = nullptr);
    ~SearchAlbumCard() override;

    // Shows another album in this card.
    void bind(Album album);
    const Album &album() const { return m_album; }

    // Opens the album screen on the navigator context sits on; nothing
    // happens off a navigator.
    static void showAlbumDetail(QWidget *context, const Album &album);

private:
    void tap();

    Album m_album;
    QLabel *m_title = nullptr;
};
