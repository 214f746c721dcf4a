/*
 * Exercises Navigator's page stack in a shown 400x600 window. Push and pop keep page state,
 * replacement destroys the replaced page, and transitions settle. It also covers back guards,
 * named routes through a generator, finding the navigator from a child widget, and refitting pages
 * on resize. init() makes a fresh navigator for each test. Pages are heap widgets handed to it,
 * and QPointer shows when one is gone. QTRY_ checks run the event loop until animations end and
 * pages are destroyed.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "navigation/back_guard.h"
#include "navigation/navigator.h"
#include "navigation/router.h"

namespace {
// The page's object name doubles as the route name.
PageRoute route(QWidget *page, PageTransition transition = PageTransition::Standard)
{
    return PageRoute { page, page->objectName(), transition };
}
// A QLineEdit lets a test type text and later see whether the page kept it.
QWidget *named(const QString &name)
{
    auto *w = new QLineEdit;
    w->setObjectName(name);
    return w;
}
} // namespace

// The page stack: push covers, replace takes the place of the top page,
// pop uncovers; covered pages keep their state.
class TestNavigator : public QObject
{
    Q_OBJECT

    std::unique_ptr<Navigator> m_nav;

private Q_SLOTS:
    void init()
    {
        m_nav = std::make_unique<Navigator>();
        m_nav->resize(400, 600);
        m_nav->show();
        // Waiting for the window to be exposed keeps the later isVisible checks meaningful.
        QVERIFY(QTest::qWaitForWindowExposed(m_nav.get()));
    }
    void cleanup() { m_nav.reset(); }

    void pushCoversAndPopUncoversWithStateKept()
    {
        m_nav->push(route(named("a")));
        auto *a = qobject_cast<QLineEdit *>(m_nav->currentPage());
        a->setText("typed before covering");

        QPointer<QWidget> b = named("b");
        m_nav->push(route(b, PageTransition::SlideFromBottom));
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(m_nav->currentPage(), b.data());
        // a is only hidden once the slide has finished.
        QTRY_VERIFY(!m_nav->isInTransition());
        QVERIFY(!a->isVisible());
        QCOMPARE(b->geometry(), m_nav->rect());

        QVERIFY(m_nav->pop());
        QCOMPARE(m_nav->depth(), 1);
        QCOMPARE(m_nav->currentPage(), a);
        QVERIFY(a->isVisible());
        QCOMPARE(a->text(), QStringLiteral("typed before covering"));
        // Destruction is awaited because it need not happen during pop() itself.
        QTRY_VERIFY(b.isNull()); // popped pages are destroyed
    }

    void firstPageIsShownWithoutTransition()
    {
        m_nav->push(route(named("first"), PageTransition::SlideFromBottom));
        // The first page appears at once, even when it asks for a slide.
        QVERIFY(!m_nav->isInTransition());
        QCOMPARE(m_nav->currentPage()->pos(), QPoint(0, 0));
        QVERIFY(m_nav->currentPage()->isVisible());
    }

    void replaceDestroysTheOldTopAndBackSkipsIt()
    {
        m_nav->push(route(named("home")));
        QPointer<QWidget> splash = named("splash");
        m_nav->push(route(splash));
        QPointer<QWidget> next = named("next");
        m_nav->pushReplacement(route(next));
        // The stack is home then next; splash is gone from it and is destroyed.
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(m_nav->currentPage(), next.data());
        QTRY_VERIFY(splash.isNull());

        QVERIFY(m_nav->pop());
        QCOMPARE(m_nav->currentPage()->objectName(), QStringLiteral("home"));
        // pop() refuses to remove the last page and returns false.
        QVERIFY(!m_nav->pop()); // the first page stays
        QCOMPARE(m_nav->depth(), 1);
    }

    void replaceOfTheOnlyPageLeavesOnePage()
    {
        QPointer<QWidget> splash = named("splash");
        m_nav->push(route(splash));
        m_nav->pushReplacement(route(named("home")));
        QCOMPARE(m_nav->depth(), 1);
        QTRY_VERIFY(splash.isNull());

        QSignalSpy leave(m_nav.get(), &Navigator::leaveRequested);
        // On a single page, maybePop returns true and emits leaveRequested once, yet the page
        // stays.
        QVERIFY(m_nav->maybePop());
        QCOMPARE(leave.count(), 1);
        QCOMPARE(m_nav->currentPage()->objectName(), QStringLiteral("home"));
    }

    void pushDuringTransitionSettlesTheEarlierOne()
    {
        m_nav->push(route(named("a")));
        QPointer<QWidget> b = named("b");
        m_nav->push(route(b, PageTransition::SlideFromBottom));
        QVERIFY(m_nav->isInTransition());
        m_nav->push(route(named("c"), PageTransition::SlideFromBottom));
        // The earlier slide jumps to its end position when the next push starts.
        QCOMPARE(b->pos(), QPoint(0, 0)); // settled at once
        QVERIFY(b->isVisible()); // seen under the page sliding in
        QTRY_VERIFY(!m_nav->isInTransition());
        QVERIFY(!b->isVisible());
        QCOMPARE(m_nav->currentPage()->pos(), QPoint(0, 0));
        QCOMPARE(m_nav->depth(), 3);
    }

    void backGuardDecides_data()
    {
        QTest::addColumn<bool>("mayLeave");
        QTest::newRow("refused") << false;
        QTest::newRow("let through") << true;
    }
    void backGuardDecides()
    {
        QFETCH(bool, mayLeave);
        m_nav->push(route(named("home")));
        QWidget *top = named("guarded");
        int asked = 0;
        // asked counts how often the guard was consulted; it must be exactly once per maybePop.
        new BackGuard(top, [&] {
            ++asked;
            return mayLeave;
        });
        m_nav->push(route(top));

        QCOMPARE(m_nav->maybePop(), mayLeave);
        QCOMPARE(asked, 1);
        // A refusal keeps the guarded page on top, so the depth stays at 2.
        QCOMPARE(m_nav->depth(), mayLeave ? 1 : 2);
    }

    void namedRoutesGoThroughTheGenerator()
    {
        Router router;
        router.define("/", [](QWidget *, const RouteParameters &) { return named("root"); });
        // Without a generator, pushNamed returns false and pushes nothing.
        QVERIFY(!m_nav->pushNamed("/")); // no generator yet: nothing happens
        QCOMPARE(m_nav->depth(), 0);

        QStringList generated;
        m_nav->setRouteGenerator([&](QWidget *context, const QString &name) {
            generated << name;
            return router.generate(context, name);
        });
        QVERIFY(m_nav->pushNamed("/"));
        // An unknown name still counts as pushed, because the router yields a page named
        // emptyRoutePage.
        QVERIFY(m_nav->pushNamed("/unknown"));
        QCOMPARE(generated, (QStringList { "/", "/unknown" }));
        QCOMPARE(m_nav->depth(), 2);
        QCOMPARE(m_nav->currentRouteName(), QStringLiteral("/unknown"));
        QCOMPARE(m_nav->currentPage()->objectName(), QStringLiteral("emptyRoutePage"));
        QCOMPARE(m_nav->pages().first()->objectName(), QStringLiteral("root"));
    }

    void ofFindsTheNavigatorFromInsideAPage()
    {
        auto *page = new QWidget;
        auto *inner = new QLabel(page);
        m_nav->push(route(page));
        // of() finds the navigator from a widget nested inside a page; a widget outside any
        // navigator gives nullptr.
        QCOMPARE(Navigator::of(inner), m_nav.get());
        QLabel loose;
        QCOMPARE(Navigator::of(&loose), nullptr);
    }

    void resizeKeepsPagesFilling()
    {
        m_nav->push(route(named("a")));
        m_nav->push(route(named("b")));
        m_nav->resize(300, 200);
        // Every page on the stack, covered or not, is refitted to the new size.
        for (QWidget *page : m_nav->pages())
            QCOMPARE(page->geometry(), QRect(0, 0, 300, 200));
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
