#pragma once

#include <QWidget>

#include "blocs/artist_bloc.h"
#include "widgets/bloc_screen.h"

// The programmes of one programme category as a grid of tiles. It owns the
// ArtistBloc that loads them (asked once, when the screen is made) for as
// long as it lives.
class ArtistListScreen : public BlocScreen<ArtistBloc>
{
    Q_OBJECT
public:
    explicit ArtistListScreen(qint64 categoryId, QWidget *parent = nullptr);
    ~ArtistListScreen() override;

    qint64 categoryId() const { return m_categoryId; }

private:
    const qint64 m_categoryId;
};
