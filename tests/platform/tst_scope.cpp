/*
 * Tests scopes attached to widgets. Each Scope is built on a widget and holds entries by type. A
 * lookup from a widget climbs its parent widgets to the nearest scope providing that type and ends
 * at the scope set with Scope::setRoot. Before every test, init rebuilds the app, screen, inner
 * and leaf widgets with their scopes. cleanup clears the root and deletes both top-level widgets.
 * A failed lookup throws ScopeLookupError naming the type, while tryLookupFrom returns an empty
 * pointer.
 */
#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

#include "scope/scope.h"

namespace probe {
// The label of the scope that provided the value, such as "root", "screen" or "inner", so a test
// can tell which entry a lookup reached.
struct Named
{
    QString by;
};
struct PlayQueue : Named
{
};
struct Marks : Named
{
};
struct Repo : Named
{
};
struct InnerOnly : Named
{
};
struct Search : Named
{
};
// These three carry no label; they appear only where a lookup is expected to fail.
struct Broken
{
};
struct Cycle
{
};
struct UnknownThing
{
};
} // namespace probe

using namespace probe;

// Lookups from widgets nested in screens inside the app: they walk outward
// to the app's root scope, an inner entry shadows an outer one, a lazy
// entry is made once in the scope that provides it, and a wiring mistake
// fails with the type's name.
//
//   app ── appScope (root): PlayQueue (lazy), Marks, Repo, Search
//    └ screen ── screenScope: Repo
//       └ inner ── innerScope: Marks, InnerOnly
//          └ leaf
class TestScope : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_app;
    std::unique_ptr<QWidget> m_window; // a window of its own, outside the app's tree
    // Raw pointers into the tree built by init. Nothing here deletes them, and they are valid only
    // until cleanup resets m_app.
    Scope *m_root = nullptr;
    Scope *m_screenScope = nullptr;
    Scope *m_innerScope = nullptr;
    QWidget *m_screen = nullptr;
    QWidget *m_inner = nullptr;
    QWidget *m_leaf = nullptr;
    // Reset in init. The first counts runs of the root's PlayQueue factory; the second counts
    // calls of the inner Marks disposer.
    int m_queuesMade = 0;
    int m_marksDisposed = 0;

    template <typename T> static std::shared_ptr<T> value(const char *by)
    {
        auto v = std::make_shared<T>();
        v->by = QString::fromLatin1(by);
        return v;
    }

    // Maps a row's name to the widget to look up from; any other name, such as "window", gives the
    // separate top-level window.
    const QObject *object(const QString &name) const
    {
        if (name == "leaf")
            return m_leaf;
        if (name == "inner")
            return m_inner;
        if (name == "screen")
            return m_screen;
        return m_window.get();
    }

    // "of(leaf)" first finds the leaf's nearest scope and asks it; other names use the static
    // lookupFrom on that widget. Both return the provider's label.
    template <typename T> QString providerOf(const QString &from) const
    {
        if (from == "of(leaf)")
            return Scope::of(m_leaf)->lookup<T>()->by;
        return Scope::lookupFrom<T>(object(from))->by;
    }

private Q_SLOTS:
    void init()
    {
        m_queuesMade = 0;
        m_marksDisposed = 0;
        m_app = std::make_unique<QWidget>();
        m_root = new Scope(m_app.get());
        // Lazy: the factory runs only on the first lookup that reaches this entry, and the counter
        // shows how often that happened.
        m_root->provideLazy<PlayQueue>([this] {
            ++m_queuesMade;
            return value<PlayQueue>("root");
        });
        m_root->provideValue<Marks>(value<Marks>("root"));
        m_root->provideValue<Repo>(value<Repo>("root"));
        m_root->provideValue<Search>(value<Search>("root"));
        // Makes m_root the last stop for every lookup, including from m_window, which has no scope
        // and no parent in the app.
        Scope::setRoot(m_root);

        m_screen = new QWidget(m_app.get());
        m_screenScope = new Scope(m_screen);
        m_screenScope->provideValue<Repo>(value<Repo>("screen"));

        m_inner = new QWidget(m_screen);
        m_innerScope = new Scope(m_inner);
        // The disposer runs when the inner scope ends; endedScopeIsSkipped expects exactly one
        // call.
        m_innerScope->provideValue<Marks>(value<Marks>("inner"), [this](Marks &) { ++m_marksDisposed; });
        m_innerScope->provideValue<InnerOnly>(value<InnerOnly>("inner"));

        m_leaf = new QWidget(m_inner);
        m_window = std::make_unique<QWidget>();
    }

    void cleanup()
    {
        // Cleared before m_app, which holds the root scope, is deleted, so the static root no
        // longer points at it.
        Scope::setRoot(nullptr);
        m_window.reset();
        m_app.reset();
    }

    void walksOutward_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("provider");

        const auto row = [](const char *name, const char *from, const char *type, const char *provider) {
            QTest::newRow(name) << QString::fromLatin1(from) << QString::fromLatin1(type)
                                << QString::fromLatin1(provider);
        };
        row("root's lazy entry, two scopes up", "leaf", "PlayQueue", "root");
        row("root's value, two scopes up", "leaf", "Search", "root");
        row("inner entry shadows the root's", "leaf", "Marks", "inner");
        row("screen entry shadows the root's", "leaf", "Repo", "screen");
        // The inner scope's Marks sits below the screen widget, so a lookup from the screen goes
        // straight on to the root.
        row("scope below the asker is not asked", "screen", "Marks", "root");
        row("own scope's entry", "inner", "InnerOnly", "inner");
        row("window outside the tree reaches the root", "window", "Repo", "root");
        // The leaf's nearest scope is the inner one, which has no PlayQueue, so its lookup carries
        // on outward to the root.
        row("nearest scope's lookup walks on outward", "of(leaf)", "PlayQueue", "root");
    }
    void walksOutward()
    {
        QFETCH(QString, from);
        QFETCH(QString, type);
        QFETCH(QString, provider);

        QString found;
        if (type == "PlayQueue")
            found = providerOf<PlayQueue>(from);
        else if (type == "Marks")
            found = providerOf<Marks>(from);
        else if (type == "Repo")
            found = providerOf<Repo>(from);
        else if (type == "Search")
            found = providerOf<Search>(from);
        else
            found = providerOf<InnerOnly>(from);
        QCOMPARE(found, provider);
    }

    void lazyEntryIsMadeOnceWhereProvided()
    {
        // Lookups that start from the leaf, from the outside window and from the screen scope all
        // get the same pointer. The factory ran once, and only the root scope counts the value as
        // created.
        const auto fromLeaf = Scope::lookupFrom<PlayQueue>(m_leaf);
        QCOMPARE(Scope::lookupFrom<PlayQueue>(m_window.get()), fromLeaf);
        QCOMPARE(m_screenScope->lookup<PlayQueue>(), fromLeaf);
        QCOMPARE(m_queuesMade, 1);
        QVERIFY(m_root->isCreated<PlayQueue>());
        QVERIFY(!m_screenScope->isCreated<PlayQueue>());
    }

    void failures()
    {
        // A type nobody provides: a logic error naming it; probing finds nothing.
        try {
            Scope::lookupFrom<UnknownThing>(m_leaf);
            QFAIL("no error for a type nobody provides");
        } catch (const ScopeLookupError &e) {
            // The name includes its namespace.
            QCOMPARE(QString::fromStdString(e.typeName()), "probe::UnknownThing");
            QVERIFY2(QString::fromLatin1(e.what()).contains("probe::UnknownThing"), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::logic_error, m_innerScope->lookup<UnknownThing>());
        // Probing gives an empty pointer both for an unknown type and for a null widget, rather
        // than throwing.
        QVERIFY(!Scope::tryLookupFrom<UnknownThing>(m_leaf));
        QVERIFY(!Scope::tryLookupFrom<UnknownThing>(nullptr));

        // A failing factory is not "not provided": both forms pass it on,
        // and the next lookup tries again.
        int attempts = 0;
        m_root->provideLazy<Broken>([&attempts]() -> std::shared_ptr<Broken> {
            ++attempts;
            throw std::runtime_error("disk on fire");
        });
        // The factory's exception passes through both forms, and no failure is remembered, so the
        // second lookup runs the factory again and attempts reaches 2.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Scope::lookupFrom<Broken>(m_leaf));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Scope::tryLookupFrom<Broken>(m_leaf));
        QCOMPARE(attempts, 2);

        // A factory that needs itself.
        m_root->provideLazy<Cycle>([this] { return Scope::lookupFrom<Cycle>(m_leaf); });
        // The factory looks up its own type while it is being made; the lookup must throw
        // logic_error rather than call the factory again.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, Scope::lookupFrom<Cycle>(m_leaf));
    }

    void endedScopeIsSkipped()
    {
        // Ending the inner scope runs its disposer and takes its entries out of every later
        // lookup.
        m_innerScope->end();
        QCOMPARE(m_marksDisposed, 1);
        QCOMPARE(Scope::lookupFrom<Marks>(m_leaf)->by, "root");
        // A lookup made on the ended scope itself also goes past it to the root.
        QCOMPARE(m_innerScope->lookup<Marks>()->by, "root");
        // InnerOnly was provided only by the inner scope, so after its end no scope has it.
        QVERIFY_THROWS_EXCEPTION(ScopeLookupError, Scope::lookupFrom<InnerOnly>(m_leaf));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, m_innerScope->provideValue<Marks>(value<Marks>("late")));

        // With the root ended too, its types fail by name instead of
        // handing out disposed objects.
        m_root->end();
        // The screen scope is still alive, so Repo resolves there while the root's own types fail.
        QVERIFY_THROWS_EXCEPTION(ScopeLookupError, Scope::lookupFrom<PlayQueue>(m_leaf));
        QCOMPARE(Scope::lookupFrom<Repo>(m_leaf)->by, "screen");
    }
};

QTEST_MAIN(TestScope)
#include "tst_scope.moc"
