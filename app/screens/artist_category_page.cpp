/*
 * Shows the programme categories from the enclosing ArtistCategoryBloc as a centred, scrolling tab
 * bar above a stack of views, with a StateView switching between the spinner, the tabs, the error
 * and the empty face. Each loaded list rebuilds the tabs and puts a blank placeholder in the stack
 * for each category. The first time a tab becomes current, showTab swaps its placeholder for the
 * real view from buildTabView and stores it in m_built. This keeps m_built, the tab bar and the
 * stack aligned by index.
 */
#include "artist_category_page.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

#include "bloc/overloaded.h"
#include "blocs/artist_category_bloc.h"
#include "scope/scope.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_list_screen.h"
#include "utils/date_util.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"

// Without a clock the system's current time is used; tests pass their own to fix the date of the
// today view.
ArtistCategoryPage::ArtistCategoryPage(QWidget *parent, Clock clock)
    : QWidget(parent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    setObjectName(QStringLiteral("artistCategoryPage"));

    auto *loaded = new QWidget;
    loaded->setObjectName(QStringLiteral("artistCategoryTabs"));
    m_tabBar = new QTabBar(loaded);
    m_tabBar->setObjectName(QStringLiteral("categoryTabBar"));
    m_tabBar->setExpanding(false);
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setDrawBase(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setFont(Theme::font(15));
    m_tabBar->setFocusPolicy(Qt::TabFocus);
    m_tabBar->setCursor(Qt::PointingHandCursor);
    // Never wider than its tabs, narrower when it must (then it scrolls).
    m_tabBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_views = new QStackedWidget(loaded);
    m_views->setObjectName(QStringLiteral("categoryViews"));

    // Stretches on both sides centre the tabs while they fit; once they do
    // not, the bar takes the whole width and scrolls.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->addStretch(1);
    bar->addWidget(m_tabBar);
    bar->addStretch(1);
    auto *column = new QVBoxLayout(loaded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(bar);
    column->addWidget(m_views, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, &ArtistCategoryPage::showTab);

    m_states = new StateView(this);
    m_states->setLoadedView(loaded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_states);

    // The bloc is found from this widget through Scope, so the page must live inside a scope
    // providing an ArtistCategoryBloc; only the loaded state touches the tabs, and any state not
    // named falls to the empty face.
    m_states->follow(Scope::lookupFrom<ArtistCategoryBloc>(this),
        Overloaded { [](const ArtistCategoryLoading &) { return StateView::Face::Loading; },
            [this](const ArtistCategoryLoaded &s) {
                showCategories(s.artistCategories);
                return StateView::Face::Loaded;
            },
            // A failed load offers a retry.
            [](const ArtistCategoryError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

ArtistCategoryPage::~ArtistCategoryPage() = default;

Artist ArtistCategoryPage::todayArtist(const QDateTime &now)
{
    return makeDateArtist(now.toLocalTime().date());
}

void ArtistCategoryPage::showCategories(QList<ArtistCategory> categories)
{
    // A later list replaces the tabs and the views made for the earlier one.
    {
        // Signals are blocked so currentChanged cannot run showTab while m_built and the stack
        // still differ in length during the rebuild.
        const QSignalBlocker quiet(m_tabBar);
        while (m_tabBar->count() > 0)
            m_tabBar->removeTab(m_tabBar->count() - 1);
        while (m_views->count() > 0) {
            QWidget *view = m_views->widget(m_views->count() - 1);
            m_views->removeWidget(view);
            delete view;
        }
        // Cleared together with the views they point into, which were just deleted.
        m_built.clear();
        m_todayProgramme.reset();

        m_categories = std::move(categories);
        for (const ArtistCategory &category : std::as_const(m_categories)) {
            m_tabBar->addTab(category.name);
            // A blank stand-in until the tab is first chosen.
            m_views->addWidget(new QWidget);
            m_built.append(nullptr);
        }
    }
    // The first addTab already made index 0 current while blocked, so setCurrentIndex(0) may emit
    // nothing; showTab is therefore called directly. An empty list leaves neither tabs nor views.
    if (!m_categories.isEmpty()) {
        m_tabBar->setCurrentIndex(0);
        showTab(0);
    }
}

void ArtistCategoryPage::showTab(int index)
{
    // Rejects -1, which the tab bar reports once its last tab is gone, and any index past the
    // list.
    if (index < 0 || index >= m_categories.size())
        return;
    // Built only once: choosing tab 2, then 0, then 2 again builds tab 2 the first time only.
    // Inserting at the placeholder's index pushes the placeholder to index+1, and it is then
    // removed and deleted, so indices stay aligned.
    if (!m_built[index]) {
        QWidget *view = buildTabView(m_categories[index]);
        QWidget *standIn = m_views->widget(index);
        m_views->insertWidget(index, view);
        m_views->removeWidget(standIn);
        delete standIn;
        m_built[index] = view;
    }
    m_views->setCurrentIndex(index);
}

QWidget *ArtistCategoryPage::buildTabView(const ArtistCategory &category)
{
    if (category.id != todayCategoryId)
        return new ArtistListScreen(category.id);
    // The date is taken when the view is made.
    m_todayProgramme = todayArtist(m_clock());
    // The view is built from the stored copy, so todayProgramme() reports the date this view shows
    // until the next list replaces it.
    return new ArtistDetailScreen(*m_todayProgramme);
}

int ArtistCategoryPage::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void ArtistCategoryPage::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

QWidget *ArtistCategoryPage::viewAt(int index) const
{
    // An index out of range gives nullptr, just like a tab that has not been chosen yet.
    return index >= 0 && index < m_built.size() ? m_built[index] : nullptr;
}
