#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform_export.h"

class QStackedWidget;
class QTabBar;

// Tabs over the chosen tab's view, the first tab chosen when the page is
// made. A tab's view is made the first time the tab is chosen, so opening
// the page loads one list, not one per tab. Labels are drawn in the
// theme's secondary colour, the chosen one at full strength.
class LUMORA_PLATFORM_EXPORT LazyTabPage : public QWidget
{
    Q_OBJECT
public:
    struct Tab
    {
        QString label;
        // Makes the tab's view as a child of parent.
        std::function<QWidget *(QWidget *parent)> build;
    };
    enum class Bar {
        Fixed, // the tabs share the page's width
        ScrollableCentred, // tabs as wide as their labels, centred; scrolls when they do not fit
    };

    LazyTabPage(QList<Tab> tabs, Bar bar, QWidget *parent = nullptr);
    ~LazyTabPage() override;

    QTabBar *tabBar() const { return m_tabBar; }
    int count() const { return int(m_tabs.size()); }
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The view of a tab, or nullptr while the tab has not been chosen yet.
    QWidget *viewAt(int index) const;

private:
    void showTab(int index);
    void paintLabels();

    QList<Tab> m_tabs;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_views = nullptr;
    QList<QWidget *> m_built;
};
