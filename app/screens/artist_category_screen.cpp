/*
 * Builds the categories home tab: a BlocScreen owning a new ArtistCategoryBloc, given
 * FetchArtistCategory as its first event, with an ArtistCategoryPage as its page, which receives
 * the clock.
 */
#include "artist_category_screen.h"

#include <memory>
#include <utility>

ArtistCategoryScreen::ArtistCategoryScreen(QWidget *parent)
    : ArtistCategoryScreen(ArtistCategoryPage::Clock {}, parent)
{ }

ArtistCategoryScreen::ArtistCategoryScreen(ArtistCategoryPage::Clock clock, QWidget *parent)
    : BlocScreen(std::make_shared<ArtistCategoryBloc>(), FetchArtistCategory {}, parent)
{
    setObjectName(QStringLiteral("artistCategoryScreen"));
    setPage(new ArtistCategoryPage(this, std::move(clock)));
}

ArtistCategoryScreen::~ArtistCategoryScreen() = default;

ArtistCategoryPage *ArtistCategoryScreen::categoryPage() const
{
    // The cast relies on the page being the ArtistCategoryPage set in the constructor.
    return static_cast<ArtistCategoryPage *>(page());
}
