#pragma once

#include <QWidget>

#include "blocs/artist_category_bloc.h"
#include "screens/artist_category_page.h"
#include "widgets/bloc_screen.h"

// The first home tab: the programme categories, each as a tab. It owns the
// ArtistCategoryBloc that loads them (asked once, when the screen is made)
// for as long as it lives.
class ArtistCategoryScreen : public BlocScreen<ArtistCategoryBloc>
{
    Q_OBJECT
public:
    explicit ArtistCategoryScreen(QWidget *parent = nullptr);
    // With the clock the today view takes its date from.
    explicit ArtistCategoryScreen(ArtistCategoryPage::Clock clock, QWidget *parent = nullptr);
    ~ArtistCategoryScreen() override;

    ArtistCategoryPage *categoryPage() const;
};
