/*
 * Shows one testament's books, driving a StateView from the BibleBookBloc found from this page.
 * Each state chooses the face, and a loaded state first hands its books to the grid.
 */
#include "bible_book_page.h"

#include <QVBoxLayout>

#include "bloc/overloaded.h"
#include "blocs/bible_book_bloc.h"
#include "scope/scope.h"
#include "screens/bible_book_grid.h"
#include "widgets/state_view.h"

const QString BibleBookPage::errorText = QStringLiteral("Something went wrong");

BibleBookPage::BibleBookPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("bibleBookPage"));

    // Made without a parent and handed to the state view as its loaded face.
    m_grid = new BibleBookGrid;
    m_states = new StateView(this);
    m_states->setLoadedView(m_grid);
    m_states->setErrorText(errorText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    // The page is already parented to its screen here, which the lookup from this starts from.
    m_states->follow(Scope::lookupFrom<BibleBookBloc>(this),
        Overloaded { [](const BibleBookLoading &) { return StateView::Face::Loading; },
            [this](const BibleBookLoaded &s) {
                m_grid->setBooks(s.bibleBooks);
                return StateView::Face::Loaded;
            },
            [](const BibleBookError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

BibleBookPage::~BibleBookPage() = default;
