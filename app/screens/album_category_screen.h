#pragma once

#include <QList>

#include "blocs/album_category_bloc.h"
#include "widgets/bloc_screen.h"

// The album categories with the given ids, as a grid of tiles: the home
// screen's album tab and the tabs of its More page each show one.
class AlbumCategoryScreen : public BlocScreen<AlbumCategoryBloc>
{
    Q_OBJECT
public:
    explicit AlbumCategoryScreen(QList<qint64> ids, QWidget *parent = nullptr);
    ~AlbumCategoryScreen() override;
};
