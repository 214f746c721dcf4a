#pragma once

#include <QString>

#include <optional>

#include "models/artist.h"
#include "widgets/tappable_card.h"

class NetworkAvatar;
class QLabel;

// A programme tile of the programme grid and of the search results: a card,
// tappable as a whole, with the programme's round picture (only when it has
// artwork), its name in bold and its one-line description (at most two
// lines), all centred. A tap opens the programme detail.
//
// A grid makes tiles only for what is on screen and binds them to other
// programmes as it scrolls, so a tile holds nothing beyond what it shows.
class ArtistItem : public TappableCard
{
    Q_OBJECT
public:
    static constexpr int avatarDiameter = 64;
    static constexpr int maxOnewordLines = 2;

    explicit ArtistItem(Artist artist, QWidget *parent = nullptr);
    ~ArtistItem() override;

    // Shows another programme in this tile.
    void bind(Artist artist);
    const Artist &artist() const { return m_artist; }

    // "https://" + image host + "/" + shortName + ".png" for a programme with
    // artwork (artMedium present); absent otherwise. artMedium itself only
    // tells whether there is a picture: the address comes from shortName.
    static std::optional<QString> avatarUrl(const Artist &artist);

    // Opens the programme detail (record mode) on the navigator context
    // sits on; nothing happens off a navigator.
    static void showArtistDetail(QWidget *context, const Artist &artist);

private:
    void build();
    void tap();

    Artist m_artist;
    NetworkAvatar *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_oneword = nullptr;
};
