/*
 * Tests the router that turns a route name into a page. A route name is a path, optionally
 * followed by a "?" and a query. parseQuery decodes the query into lists of values by name. match
 * splits the name at its first "?" and compares the path exactly with the defined routes. generate
 * runs the matching handler with the context widget and the decoded parameters. When no route
 * matches, the handler returns null, or the handler throws, generate still returns a page named
 * "emptyRoutePage". Each test builds its own Router and deletes any page it gets through a
 * unique_ptr.
 */
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <stdexcept>

#include "navigation/router.h"

// Route names are a path plus a query string; the values arrive decoded.
class TestRouter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parsesQueryStrings_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<RouteParameters>("expected");

        // A null query gives an empty map, not a map with one empty name.
        QTest::newRow("empty") << QString() << RouteParameters {};
        QTest::newRow("one pair") << "a=1" << RouteParameters { { "a", { "1" } } };
        QTest::newRow("plus is a space") << "q=x+y+z" << RouteParameters { { "q", { "x y z" } } };
        // A plus that comes from the escape %2B is not turned into a space, unlike the bare plus
        // in the row above.
        QTest::newRow("escaped plus stays a plus") << "q=1%2B1" << RouteParameters { { "q", { "1+1" } } };
        QTest::newRow("percent escapes, UTF-8")
            << "t=%E5%96%9C%E4%B9%90" << RouteParameters { { "t", { QStringLiteral("喜乐") } } };
        QTest::newRow("name without =") << "flag" << RouteParameters { { "flag", { "" } } };
        QTest::newRow("empty value") << "p=" << RouteParameters { { "p", { "" } } };
        // Values for a repeated name are gathered in one list in the order they appear, so "a"
        // holds 1 then 3.
        QTest::newRow("repeated names keep order")
            << "a=1&b=2&a=3" << RouteParameters { { "a", { "1", "3" } }, { "b", { "2" } } };
        // Only the first "=" separates name from value; later ones are part of the value.
        QTest::newRow("= inside a value") << "x=a=b" << RouteParameters { { "x", { "a=b" } } };
        // Empty segments between "&" are dropped rather than giving a key with an empty name.
        QTest::newRow("empty pairs skipped") << "&&a=1&" << RouteParameters { { "a", { "1" } } };
        // Names are decoded the same way as values: "+" becomes a space and escapes are replaced.
        QTest::newRow("encoded name") << "my+key%21=v" << RouteParameters { { "my key!", { "v" } } };
        QTest::newRow("JSON record") << "album=%7B%22id%22%3A12%2C%22title%22%3A%22a+b%22%7D"
                                     << RouteParameters { { "album", { R"({"id":12,"title":"a b"})" } } };
        // Escapes without two hex digits after the "%" are kept exactly as written, not dropped or
        // turned into a replacement character.
        QTest::newRow("broken escapes left as written")
            << "v=%zz%4" << RouteParameters { { "v", { "%zz%4" } } };
        // The first "%" has no hex digits after it and is kept, while the "%41" after it still
        // decodes, giving "%A".
        QTest::newRow("percent before an escape") << "v=%%41" << RouteParameters { { "v", { "%A" } } };
        // An escape cut short by the end of the text stays as written.
        QTest::newRow("escape at the very end") << "v=a%2" << RouteParameters { { "v", { "a%2" } } };
        QTest::newRow("lower-case hex")
            << "v=%e5%96%9c" << RouteParameters { { "v", { QStringLiteral("喜") } } };
    }
    void parsesQueryStrings()
    {
        QFETCH(QString, query);
        QFETCH(RouteParameters, expected);
        QCOMPARE(Router::parseQuery(query), expected);
    }

    void matchesPathsExactly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::addColumn<RouteParameters>("parameters");

        QTest::newRow("root") << "/"
                              << "/" << true << RouteParameters {};
        QTest::newRow("with query") << "/album?album=x"
                                    << "/album" << true << RouteParameters { { "album", { "x" } } };
        // Only the first "?" splits path from query, so the second "?" belongs to the value of p.
        QTest::newRow("split at first ?") << "/p?p=a?b"
                                          << "/p" << true << RouteParameters { { "p", { "a?b" } } };
        QTest::newRow("trailing ? only") << "/album?"
                                         << "/album" << true << RouteParameters {};
        // Paths are compared whole: a longer path, an added trailing slash or a different case all
        // fail to match.
        QTest::newRow("prefix is not a match") << "/albums"
                                               << "/albums" << false << RouteParameters {};
        QTest::newRow("trailing slash is not a match") << "/album/"
                                                       << "/album/" << false << RouteParameters {};
        QTest::newRow("case matters") << "/Album"
                                      << "/Album" << false << RouteParameters {};
        // The query is parsed even when the path is unknown, so a not-found handler still receives
        // the parameters.
        QTest::newRow("unknown keeps parameters") << "/nope?a=1"
                                                  << "/nope" << false << RouteParameters { { "a", { "1" } } };
        QTest::newRow("empty name") << ""
                                    << "" << false << RouteParameters {};
    }
    void matchesPathsExactly()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(bool, found);
        QFETCH(RouteParameters, parameters);

        Router router;
        router.define("/", [](QWidget *, const RouteParameters &) { return new QWidget; });
        router.define("/album", [](QWidget *, const RouteParameters &) { return new QWidget; });
        router.define("/p", [](QWidget *, const RouteParameters &) { return new QWidget; });

        const Router::Match match = router.match(name);
        QCOMPARE(match.path, path);
        QCOMPARE(match.found, found);
        QCOMPARE(match.parameters, parameters);
    }

    void generateRunsTheHandlerWithItsParameters()
    {
        Router router;
        RouteParameters seen;
        QWidget *seenContext = nullptr;
        // Captures by reference to record what generate passes. The handler returns a label
        // holding the first "result" value, or an empty text when there is none.
        router.define("/demo", [&](QWidget *context, const RouteParameters &p) {
            seen = p;
            seenContext = context;
            return new QLabel(p.value("result").value(0));
        });
        QWidget context;
        PageRoute route = router.generate(&context, "/demo?result=ok+then");
        // The caller owns the returned page; the unique_ptr deletes it at the end of the test.
        std::unique_ptr<QWidget> page(route.page);
        QCOMPARE(seenContext, &context);
        QCOMPARE(seen.value("result"), QStringList { "ok then" });
        // The route keeps the name exactly as given, still encoded. This defined route comes with
        // SlideFromBottom, while the not-found case below has None.
        QCOMPARE(route.name, QStringLiteral("/demo?result=ok+then"));
        QCOMPARE(route.transition, PageTransition::SlideFromBottom);
        auto *label = qobject_cast<QLabel *>(page.get());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("ok then"));
    }

    // Unknown names, handlers without a screen and failing handlers all give
    // an empty page rather than nothing or a crash.
    void generateFallsBackToAnEmptyPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("notFoundCalled");
        QTest::newRow("unknown path") << "/missing?x=1" << true;
        QTest::newRow("handler gives no screen") << "/nothing" << false;
        QTest::newRow("handler throws") << "/throws?album=%7Bnot+json" << false;
    }
    void generateFallsBackToAnEmptyPage()
    {
        QFETCH(QString, name);
        QFETCH(bool, notFoundCalled);

        Router router;
        bool notFound = false;
        RouteParameters notFoundParameters;
        // Returns null on purpose, so the page checked below can only come from the router's own
        // fallback.
        router.setNotFoundHandler([&](QWidget *, const RouteParameters &p) -> QWidget * {
            notFound = true;
            notFoundParameters = p;
            return nullptr;
        });
        router.define("/nothing", [](QWidget *, const RouteParameters &) -> QWidget * { return nullptr; });
        router.define("/throws", [](QWidget *, const RouteParameters &) -> QWidget * {
            // The test passes only if generate catches this exception and returns the empty page
            // instead of passing the error on.
            throw std::runtime_error("element 0: expected object");
        });

        PageRoute route = router.generate(nullptr, name);
        std::unique_ptr<QWidget> page(route.page);
        QVERIFY(page);
        // The object name is how all three rows recognise the fallback page.
        QCOMPARE(page->objectName(), QStringLiteral("emptyRoutePage"));
        QCOMPARE(notFound, notFoundCalled);
        if (notFoundCalled) {
            QCOMPARE(notFoundParameters.value("x"), QStringList { "1" });
            QCOMPARE(route.transition, PageTransition::None);
        }
    }

    void laterDefinitionReplacesEarlier()
    {
        Router router;
        router.define("/", [](QWidget *, const RouteParameters &) { return new QLabel("first"); });
        // Defining the same path twice replaces the first handler, so "/" now yields the label
        // "second".
        router.define("/", [](QWidget *, const RouteParameters &) { return new QLabel("second"); });
        std::unique_ptr<QWidget> page(router.generate(nullptr, "/").page);
        QCOMPARE(qobject_cast<QLabel *>(page.get())->text(), QStringLiteral("second"));
    }
};

QTEST_MAIN(TestRouter)
#include "tst_router.moc"
