#pragma once

#include "blocs/album_bloc.h"
#include "models/album_category.h"
#include "widgets/bloc_screen.h"

// The albums of one album category under its collapsing picture header.
// Opened from a category tile and by the album category route.
class AlbumCategoryDetailSliverScreen : public BlocScreen<AlbumBloc>
{
    Q_OBJECT
public:
    explicit AlbumCategoryDetailSliverScreen(AlbumCategory albumCategory, QWidget *parent = nullptr);
    ~AlbumCategoryDetailSliverScreen() override;

    const AlbumCategory &albumCategory() const { return m_albumCategory; }

private:
    const AlbumCategory m_albumCategory;
};
