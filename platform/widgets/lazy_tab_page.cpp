/*
 * Shows a tab bar above a stack of blank placeholder pages. The first time a tab becomes current,
 * showTab swaps that tab's placeholder for the widget its build function makes and keeps the
 * widget in m_built, which runs parallel to m_tabs and the stack. The bar's currentChanged signal
 * drives showTab, so setCurrentIndex only has to move the bar.
 */
#include "lazy_tab_page.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

#include "widgets/theme.h"

namespace {
constexpr int kLabelSize = 15;
constexpr int kIdleLabelAlpha = 179; // 70 %
} // namespace

LazyTabPage::LazyTabPage(QList<Tab> tabs, Bar bar, QWidget *parent)
    : QWidget(parent)
    , m_tabs(std::move(tabs))
{
    m_tabBar = new QTabBar(this);
    m_tabBar->setDrawBase(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    m_tabBar->setFont(Theme::font(kLabelSize));
    m_tabBar->setFocusPolicy(Qt::TabFocus);
    m_tabBar->setCursor(Qt::PointingHandCursor);
    m_views = new QStackedWidget(this);
    m_views->setObjectName(QStringLiteral("tabViews"));

    for (const Tab &tab : std::as_const(m_tabs)) {
        m_tabBar->addTab(tab.label);
        // A blank stand-in until the tab is first chosen.
        m_views->addWidget(new QWidget);
        m_built.append(nullptr);
    }

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    if (bar == Bar::Fixed) {
        m_tabBar->setExpanding(true);
        m_tabBar->setUsesScrollButtons(false);
        m_tabBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(m_tabBar);
    } else {
        m_tabBar->setExpanding(false);
        m_tabBar->setUsesScrollButtons(true);
        // Never wider than its tabs, narrower when it must (then it
        // scrolls); the stretches centre it while it fits.
        m_tabBar->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        row->addStretch(1);
        row->addWidget(m_tabBar);
        row->addStretch(1);
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row);
    column->addWidget(m_views, 1);

    connect(m_tabBar, &QTabBar::currentChanged, this, &LazyTabPage::showTab);
    // Adding the first tab already made it current before the connection existed, so no signal
    // will come; showTab(0) builds the first view directly.
    if (!m_tabs.isEmpty()) {
        m_tabBar->setCurrentIndex(0);
        showTab(0);
    }
}

LazyTabPage::~LazyTabPage() = default;

void LazyTabPage::showTab(int index)
{
    // Also catches -1, which the bar reports when it has no current tab.
    if (index < 0 || index >= m_tabs.size())
        return;
    if (!m_built[index]) {
        QWidget *view = m_tabs[index].build(m_views);
        QWidget *standIn = m_views->widget(index);
        // The view is built with the stack as its parent. Inserting at index pushes the
        // placeholder to index + 1, where it is removed and deleted, which leaves the view at
        // index.
        m_views->insertWidget(index, view);
        m_views->removeWidget(standIn);
        delete standIn;
        m_built[index] = view;
    }
    // Set after the swap, because removing a placeholder that was current can leave another page
    // current.
    m_views->setCurrentIndex(index);
    paintLabels();
}

void LazyTabPage::paintLabels()
{
    const QColor chosen = Theme::current().secondary;
    QColor idle = chosen;
    idle.setAlpha(kIdleLabelAlpha);
    // Every label is recoloured, so the one that lost the choice drops back to the idle alpha.
    for (int i = 0; i < m_tabBar->count(); ++i)
        m_tabBar->setTabTextColor(i, i == m_tabBar->currentIndex() ? chosen : idle);
}

int LazyTabPage::currentIndex() const
{
    return m_tabBar->currentIndex();
}

void LazyTabPage::setCurrentIndex(int index)
{
    m_tabBar->setCurrentIndex(index);
}

QWidget *LazyTabPage::viewAt(int index) const
{
    return index >= 0 && index < m_built.size() ? m_built[index] : nullptr;
}
