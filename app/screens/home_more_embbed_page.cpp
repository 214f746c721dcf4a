/*
 * Builds the More section's tabs from lines(). Each line becomes a lazy tab whose factory makes an
 * AlbumCategoryScreen over that line's category ids.
 */
#include "home_more_embbed_page.h"

#include <QTabBar>

#include "screens/album_category_screen.h"

namespace {

// Both ends are inclusive: idRange(401, 414) gives 14 ids. When first is greater than last, the
// list is empty.
QList<qint64> idRange(qint64 first, qint64 last)
{
    QList<qint64> ids;
    for (qint64 id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

QList<LazyTabPage::Tab> lineTabs()
{
    QList<LazyTabPage::Tab> tabs;
    for (const HomeMoreEmbbedPage::Line &line : HomeMoreEmbbedPage::lines()) {
        tabs.append({ line.label,
            [ids = line.categoryIds](QWidget *parent) -> QWidget * { return new AlbumCategoryScreen(ids, parent); } });
    }
    return tabs;
}

} // namespace

QList<HomeMoreEmbbedPage::Line> HomeMoreEmbbedPage::lines()
{
    return {
        { QStringLiteral("Elmond"), idRange(3000, 3008) },
        { QStringLiteral("Corvin"), idRange(401, 414) },
        { QStringLiteral("有声灵修"), idRange(1001, 1009) },
        { QStringLiteral("Brisa"), idRange(5000, 5006) },
    };
}

HomeMoreEmbbedPage::HomeMoreEmbbedPage(QWidget *parent)
    : LazyTabPage(lineTabs(), Bar::ScrollableCentred, parent)
{
    setObjectName(QStringLiteral("homeMoreEmbbedPage"));
    tabBar()->setObjectName(QStringLiteral("moreTabs"));
}

HomeMoreEmbbedPage::~HomeMoreEmbbedPage() = default;
