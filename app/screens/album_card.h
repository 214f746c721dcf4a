#pragma once

#include <QString>

#include "models/album.h"
#include "widgets/tappable_card.h"

class ElidedLabel;

// An album of an album category's list: a card, tappable as a whole, with
// the album's name and, below it, how many episodes it holds
// ("共 12 个音频").
class AlbumCard : public TappableCard
{
    Q_OBJECT
public:
    explicit AlbumCard(Album album, QWidget *parent = nullptr);
    ~AlbumCard() override;

    // Shows another album in this card.
    void bind(Album album);
    const Album &album() const { return m_album; }

    // "共 " + songCount + " 个音频"
    static QString subtitleText(const Album &album);

private:
    Album m_album;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
};
