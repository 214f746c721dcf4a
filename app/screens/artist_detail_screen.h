#pragma once

#include <QString>

#include <optional>

#include "blocs/song_bloc.h"
#include "models/artist.h"
#include "widgets/bloc_screen.h"

class ArtistDetailPage;

// One programme with its episodes, with a SongBloc of its own. Record mode
// shows the given programme at once; short-name mode (links that carry
// only the short name) looks the programme up first.
class ArtistDetailScreen : public BlocScreen<SongBloc>
{
    Q_OBJECT
public:
    explicit ArtistDetailScreen(Artist artist, QWidget *parent = nullptr);
    explicit ArtistDetailScreen(const QString &shortName, QWidget *parent = nullptr);
    ~ArtistDetailScreen() override;

    ArtistDetailPage *detailPage() const { return m_page; }

private:
    ArtistDetailScreen(std::optional<Artist> artist, std::optional<QString> shortName, QWidget *parent);

    ArtistDetailPage *m_page = nullptr;
};
