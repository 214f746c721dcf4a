#pragma once

#include <functional>

#include "models/song.h"
#include "screens/tappable_card.h"

class ElidedLabel;

// A plain episode row of an album queue: a card, tappable as a whole, with
// the episode's title as the album episode row gives it (one line, or two
// for a programme's episode, the first in a larger style) and no controls.
// A tap runs the action it was given.
class AlbumSongItem : public TappableCard
{
    Q_OBJECT
public:
    using TapAction = std::function<void()>;

    AlbumSongItem(Song song, TapAction onTap, QWidget *parent = nullptr);
    ~AlbumSongItem() override;

    // Shows another episode in this row.
    void bind(Song song, TapAction onTap);
    const Song &song() const { return m_song; }

private:
    void tap();

    Song m_song;
    TapAction m_onTap;
    ElidedLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
};
