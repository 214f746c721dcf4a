#pragma once

#include <QAbstractAnimation>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "page_route.h"
#include "platform_export.h"

// The stack of pages of the window. The top page is shown; covered pages
// stay alive, hidden, with their state. Pages are owned by the navigator.
//
// The keyboard follows the top page: a page coming on top gets the focus on
// its content (the first widget Tab reaches outside its top bar, or the
// page itself), unless it placed the focus itself as it was shown; a page
// uncovered again gets back the widget that had the focus when it was
// covered.
class LUMORA_PLATFORM_EXPORT Navigator : public QWidget
{
    Q_OBJECT
public:
    using RouteGenerator = std::function<PageRoute(QWidget *context, const QString &routeName)>;

    // Object name of a page's top bar (back control, title, actions).
    static const QString topBarName;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // Every named route goes through this hook.
    void setRouteGenerator(RouteGenerator generator) { m_generator = std::move(generator); }
    // Generates the route and pushes it; false without a generator.
    bool pushNamed(const QString &routeName);

    void push(PageRoute route);
    // The new route takes the place of the top one, which is destroyed once
    // the new one is in place: back never returns to it.
    void pushReplacement(PageRoute route);
    // Removes the top page; false (and nothing changes) on the first page.
    bool pop();
    // The back action: asks the top page's BackGuard, then pops. On the
    // first page a let-through request is announced by leaveRequested().
    // Returns whether the request was let through.
    bool maybePop();

    int depth() const { return int(m_routes.size()); }
    bool canPop() const { return m_routes.size() > 1; }
    QWidget *currentPage() const;
    QString currentRouteName() const;
    QList<QWidget *> pages() const;
    bool isInTransition() const { return m_transition != nullptr; }

    // Navigator of the page w sits on (w itself or an ancestor).
    static Navigator *of(const QWidget *w);

Q_SIGNALS:
    void currentPageChanged(QWidget *page);
    void leaveRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> page;
        QString name;
        // Where the keyboard was when the page was covered.
        QPointer<QWidget> focus;
    };
    void place(PageRoute route, bool replaceTop);
    // Moves the focus into page, the top one now; remembered is the widget
    // that had it there before.
    void focusPage(QWidget *page, QWidget *remembered);
    void finishTransition();
    void layoutPages();

    QList<Entry> m_routes;
    RouteGenerator m_generator;
    QPointer<QAbstractAnimation> m_transition;
    std::function<void()> m_afterTransition;
};
