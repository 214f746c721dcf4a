/*
 * Lays out one book's chapters: a PageAppBar titled with the book's name and holding an
 * AppBarRecord, then a StateView over a BibleChapterGrid. The view follows the BibleChapterBloc
 * looked up from this page, and a loaded state passes its chapters to the grid before its face
 * shows.
 */
#include "bible_chapter_page.h"

#include <QVBoxLayout>

#include <utility>

#include "bloc/overloaded.h"
#include "blocs/bible_chapter_bloc.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/bible_chapter_grid.h"
#include "screens/player/app_bar_record.h"
#include "widgets/state_view.h"

const QString BibleChapterPage::errorText = QStringLiteral("Something went wrong");

BibleChapterPage::BibleChapterPage(BibleBook book, QWidget *parent)
    : QWidget(parent)
    , m_book(std::move(book))
{
    setObjectName(QStringLiteral("bibleChapterPage"));
    // The page paints its own background instead of letting its parent show through.
    setAutoFillBackground(true);

    m_bar = new PageAppBar(m_book.name, this);
    // The record is created inside the bar and placed at its trailing end.
    m_record = new AppBarRecord(m_bar);
    m_bar->addTrailing(m_record);

    // The grid gets its own copy of the book for binding tiles; it is given no parent and passes
    // to the state view.
    m_grid = new BibleChapterGrid(m_book);
    m_states = new StateView(this);
    m_states->setLoadedView(m_grid);
    m_states->setErrorText(errorText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // Stretch 1 gives the state view all the height under the bar.
    layout->addWidget(m_states, 1);

    m_states->follow(Scope::lookupFrom<BibleChapterBloc>(this),
        Overloaded { [](const BibleChapterLoading &) { return StateView::Face::Loading; },
            [this](const BibleChapterLoaded &s) {
                m_grid->setChapters(s.bibleChapters);
                return StateView::Face::Loaded;
            },
            [](const BibleChapterError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

BibleChapterPage::~BibleChapterPage() = default;
