/*
 * Builds the album category grid screen: its own category processor, started with a fetch for the
 * given ids, and the grid page.
 */
#include "album_category_screen.h"

#include <memory>
#include <utility>

#include "screens/album_category_page.h"

AlbumCategoryScreen::AlbumCategoryScreen(QList<qint64> ids, QWidget *parent)
    : BlocScreen(std::make_shared<AlbumCategoryBloc>(), FetchAlbumCategory { std::move(ids) }, parent)
{
    setObjectName(QStringLiteral("albumCategoryScreen"));
    setPage(new AlbumCategoryPage(this));
}

AlbumCategoryScreen::~AlbumCategoryScreen() = default;
