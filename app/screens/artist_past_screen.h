#pragma once

#include "blocs/artist_past_bloc.h"
#include "models/artist.h"
#include "widgets/bloc_screen.h"

class ArtistPastPage;

// A programme's archive: one tab per archive entry, each listing its
// albums. It owns the ArtistPastBloc that loads the archive (asked once,
// by the programme's short name, when the screen is made).
class ArtistPastScreen : public BlocScreen<ArtistPastBloc>
{
    Q_OBJECT
public:
    explicit ArtistPastScreen(Artist artist, QWidget *parent = nullptr);
    ~ArtistPastScreen() override;

    ArtistPastPage *pastPage() const { return m_page; }

private:
    ArtistPastPage *m_page = nullptr;
};
