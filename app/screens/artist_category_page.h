#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/artist.h"
#include "models/artist_category.h"

class QStackedWidget;
class QTabBar;
class StateView;

// The programme categories as tabs: a spinner while they load, then a tab
// bar (scrolling sideways when the names do not fit, tabs centred) over
// the chosen tab's view. A category with id 0 is the day's programmes:
// the programme detail of today's date programme; every other category is
// the grid of its programmes. Failures offer a retry.
//
// A tab's view is made when the tab is first chosen, so opening the page
// does not load every category at once. Renders the ArtistCategoryBloc of
// the enclosing screen (ArtistCategoryScreen).
class ArtistCategoryPage : public QWidget
{
    Q_OBJECT
public:
    // The local date and time; tests fix it.
    using Clock = std::function<QDateTime()>;

    // The category whose tab shows the day's programmes.
    static constexpr qint64 todayCategoryId = 0;

    explicit ArtistCategoryPage(QWidget *parent = nullptr, Clock clock = {});
    ~ArtistCategoryPage() override;

    // The date programme of the day now falls on (local date): id, name and
    // short name are the date as yyyyMMdd, the description its weekday.
    static Artist todayArtist(const QDateTime &now);

    StateView *states() const { return m_states; }
    QTabBar *tabBar() const { return m_tabBar; }
    const QList<ArtistCategory> &categories() const { return m_categories; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The view of a tab, or nullptr while the tab has not been chosen yet.
    QWidget *viewAt(int index) const;
    // The programme the today view was last made with.
    const std::optional<Artist> &todayProgramme() const { return m_todayProgramme; }

private:
    void showCategories(QList<ArtistCategory> categories);
    void showTab(int index);
    QWidget *buildTabView(const ArtistCategory &category);

    Clock m_clock;
    StateView *m_states = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_views = nullptr;
    QList<ArtistCategory> m_categories;
    // Per tab: its view once made.
    QList<QWidget *> m_built;
    std::optional<Artist> m_todayProgramme;
};
