/*
 * Shows a category's programmes by following the ArtistBloc found from this widget's scope.
 * StateView switches its face as the state changes. A loaded state first hands its programmes to
 * the grid, which serves as the loaded face.
 */
#include "artist_list_page.h"

#include <QVBoxLayout>

#include "blocs/artist_bloc.h"
#include "bloc/overloaded.h"
#include "scope/scope.h"
#include "screens/artist_grid.h"
#include "widgets/state_view.h"

ArtistListPage::ArtistListPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("artistListPage"));

    m_grid = new ArtistGrid;
    m_states = new StateView(this);
    m_states->setLoadedView(m_grid);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    m_states->follow(Scope::lookupFrom<ArtistBloc>(this),
        Overloaded { [](const ArtistLoading &) { return StateView::Face::Loading; },
            [this](const ArtistLoaded &s) {
                m_grid->setArtists(s.artists);
                return StateView::Face::Loaded;
            },
            // A failed load offers a retry.
            [](const ArtistError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

ArtistListPage::~ArtistListPage() = default;
