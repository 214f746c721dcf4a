#include "navigator.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QShortcut>

#include "back_guard.h"

const QString Navigator::topBarName = QStringLiteral("appBar");

namespace {
constexpr int kSlideMs = 250;
constexpr int kStandardMs = 300;

bool inTopBar(const QWidget *page, const QWidget *w)
{
    for (const QWidget *p = w; p && p != page; p = p->parentWidget()) {
        if (p->objectName() == Navigator::topBarName)
            return true;
    }
    return false;
}

// The widget of page that has the window's focus, or nullptr.
QWidget *focusIn(const QWidget *page)
{
    QWidget *focus = page->window()->focusWidget();
    return focus && page->isAncestorOf(focus) ? focus : nullptr;
}

// Judged against the page rather than the screen: the page may not be
// shown yet (the first page is placed before the window shows).
bool mayTakeFocus(const QWidget *page, const QWidget *w)
{
    return w->isEnabled() && w->isVisibleTo(page);
}

// The first widget of page that Tab reaches, its top bar left out: focus
// on the back control would make the next Return (or a stray Space) leave.
QWidget *firstContentWidget(QWidget *page)
{
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && page->isAncestorOf(w) && mayTakeFocus(page, w)
            && !inTopBar(page, w))
            return w;
    }
    return nullptr;
}

} // namespace

Navigator::Navigator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    auto *back = new QShortcut(QKeySequence::Back, this);
    back->setContext(Qt::WindowShortcut);
    connect(back, &QShortcut::activated, this, [this] { maybePop(); });
}

Navigator::~Navigator()
{
    finishTransition();
}

bool Navigator::pushNamed(const QString &routeName)
{
    if (!m_generator) {
        qDebug().noquote() << "navigator has no route generator for" << routeName;
        return false;
    }
    push(m_generator(this, routeName));
    return true;
}

void Navigator::push(PageRoute route)
{
    place(std::move(route), false);
}

void Navigator::pushReplacement(PageRoute route)
{
    place(std::move(route), !m_routes.isEmpty());
}

void Navigator::place(PageRoute route, bool replaceTop)
{
    if (!route.page)
        return;
    finishTransition();

    QWidget *page = route.page;
    QPointer<QWidget> previous = currentPage();
    const bool first = m_routes.isEmpty();
    if (previous && !replaceTop)
        m_routes.last().focus = focusIn(previous);

    page->setParent(this);
    page->hide();
    page->setGeometry(rect());
    if (replaceTop)
        m_routes.last() = Entry { page, route.name, nullptr };
    else
        m_routes.append(Entry { page, route.name, nullptr });

    // What to do once the new page is in place: hide (or destroy) the one
    // below it.
    m_afterTransition = [previous, replaceTop] {
        if (!previous)
            return;
        if (replaceTop)
            previous->deleteLater();
        else
            previous->hide();
    };

    const PageTransition transition = (first || !isVisible()) ? PageTransition::None : route.transition;
    if (transition == PageTransition::None) {
        page->show();
        page->raise();
        focusPage(page, nullptr);
        m_afterTransition();
        m_afterTransition = nullptr;
        Q_EMIT currentPageChanged(page);
        return;
    }

    QAbstractAnimation *animation = nullptr;
    if (transition == PageTransition::SlideFromBottom) {
        page->move(0, height());
        auto *slide = new QPropertyAnimation(page, "pos", this);
        slide->setDuration(kSlideMs);
        slide->setStartValue(QPoint(0, height()));
        slide->setEndValue(QPoint(0, 0));
        slide->setEasingCurve(QEasingCurve::OutCubic);
        animation = slide;
    } else {
        page->move(0, height() / 4);
        auto *group = new QParallelAnimationGroup(this);
        auto *rise = new QPropertyAnimation(page, "pos", group);
        rise->setDuration(kStandardMs);
        rise->setStartValue(QPoint(0, height() / 4));
        rise->setEndValue(QPoint(0, 0));
        rise->setEasingCurve(QEasingCurve::OutCubic);
        auto *effect = new QGraphicsOpacityEffect(page);
        effect->setOpacity(0.0);
        page->setGraphicsEffect(effect);
        auto *fade = new QPropertyAnimation(effect, "opacity", group);
        fade->setDuration(kStandardMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        group->addAnimation(rise);
        group->addAnimation(fade);
        animation = group;
    }
    page->show();
    page->raise();
    // Before the covered page hides: Qt would hand its focus on to whatever
    // comes next in the window's Tab chain, often the new page's back button.
    focusPage(page, nullptr);
    m_transition = animation;
    connect(animation, &QAbstractAnimation::finished, this, [this] { finishTransition(); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT currentPageChanged(page);
}

void Navigator::finishTransition()
{
    if (QAbstractAnimation *animation = m_transition) {
        m_transition = nullptr;
        animation->disconnect(this);
        animation->stop(); // deletes it
    }
    if (QWidget *top = currentPage()) {
        top->setGraphicsEffect(nullptr);
        top->move(0, 0);
    }
    if (m_afterTransition) {
        auto after = std::move(m_afterTransition);
        m_afterTransition = nullptr;
        after();
    }
}

bool Navigator::pop()
{
    if (m_routes.size() <= 1)
        return false;
    finishTransition();
    QPointer<QWidget> top = m_routes.takeLast().page;
    if (QWidget *below = currentPage()) {
        below->setGeometry(rect());
        below->show();
        below->raise();
        focusPage(below, m_routes.last().focus);
    }
    // Later: the pop may come from a slot of the page itself.
    if (top) {
        top->hide();
        top->deleteLater();
    }
    Q_EMIT currentPageChanged(currentPage());
    return true;
}

bool Navigator::maybePop()
{
    if (const BackGuard *guard = BackGuard::of(currentPage()); guard && !guard->mayLeave())
        return false;
    if (!pop())
        Q_EMIT leaveRequested();
    return true;
}

void Navigator::focusPage(QWidget *page, QWidget *remembered)
{
    if (remembered && page->isAncestorOf(remembered) && mayTakeFocus(page, remembered)) {
        remembered->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A page that put the focus into its content as it was shown (a search
    // field ready for typing) keeps it there.
    if (const QWidget *focus = focusIn(page); focus && !inTopBar(page, focus))
        return;
    QWidget *target = firstContentWidget(page);
    (target ? target : page)->setFocus(Qt::OtherFocusReason);
}

QWidget *Navigator::currentPage() const
{
    return m_routes.isEmpty() ? nullptr : m_routes.last().page.data();
}

QString Navigator::currentRouteName() const
{
    return m_routes.isEmpty() ? QString() : m_routes.last().name;
}

QList<QWidget *> Navigator::pages() const
{
    QList<QWidget *> result;
    for (const Entry &entry : m_routes)
        result.append(entry.page.data());
    return result;
}

Navigator *Navigator::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(p)))
            return navigator;
    }
    return nullptr;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    finishTransition();
    layoutPages();
}

void Navigator::layoutPages()
{
    for (const Entry &entry : std::as_const(m_routes)) {
        if (entry.page)
            entry.page->setGeometry(rect());
    }
}

void Navigator::mousePressEvent(QMouseEvent *event)
{
    // The mouse's back button; pages that handle presses themselves keep them.
    if (event->button() == Qt::BackButton) {
        maybePop();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}
