/*
 * Builds the album list screen of one album category and shows it on the sliver page.
 */
#include "album_category_detail_sliver_screen.h"

#include <memory>

#include "screens/album_category_detail_sliver_page.h"

// The base is built before the member, so the fetch reads the category's id before the category is
// moved into the member.
AlbumCategoryDetailSliverScreen::AlbumCategoryDetailSliverScreen(AlbumCategory albumCategory, QWidget *parent)
    : BlocScreen(std::make_shared<AlbumBloc>(), FetchAlbum { albumCategory.id }, parent)
    , m_albumCategory(std::move(albumCategory))
{
    setObjectName(QStringLiteral("albumCategoryDetailSliverScreen"));
    setPage(new AlbumCategoryDetailSliverPage(m_albumCategory, this));
}

AlbumCategoryDetailSliverScreen::~AlbumCategoryDetailSliverScreen() = default;
