/*
 * Builds the home screen's two-tab Bible section on LazyTabPage, with one tab per testament.
 */
#include "bible_book_embbed_home_page.h"

#include <QTabBar>

#include "screens/bible_book_screen.h"

const QString BibleBookEmbbedHomePage::oldTestamentLabel = QStringLiteral("旧约");
const QString BibleBookEmbbedHomePage::newTestamentLabel = QStringLiteral("新约");

namespace {

// Each tab gets a factory rather than a widget, so a BibleBookScreen, with its bloc and fetch,
// exists only once its factory is called with a parent; false selects the Old Testament, listed
// first, true the New.
QList<LazyTabPage::Tab> testamentTabs()
{
    return {
        { BibleBookEmbbedHomePage::oldTestamentLabel,
            [](QWidget *parent) -> QWidget * { return new BibleBookScreen(false, parent); } },
        { BibleBookEmbbedHomePage::newTestamentLabel,
            [](QWidget *parent) -> QWidget * { return new BibleBookScreen(true, parent); } },
    };
}

} // namespace

BibleBookEmbbedHomePage::BibleBookEmbbedHomePage(QWidget *parent)
    : LazyTabPage(testamentTabs(), Bar::Fixed, parent)
{
    setObjectName(QStringLiteral("bibleBookEmbbedHomePage"));
    tabBar()->setObjectName(QStringLiteral("bibleTabs"));
}

BibleBookEmbbedHomePage::~BibleBookEmbbedHomePage() = default;
