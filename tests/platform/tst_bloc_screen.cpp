/*
 * Builds a screen that owns an ItemsBloc, hands it through Scope to an ItemsPage, and sends
 * FetchItems when constructed; the page's StateView follows the bloc and turns each ItemsState
 * alternative into a Face through one Overloaded handler per alternative. Every handler goes
 * through a shared counter, so the tests can see how many times a state was rendered. The face
 * tests announce one state and inspect the widget shown, the spinner, the error label and the band
 * height. Later tests click retry and destroy the page or the screen, then check whether a later
 * state still renders.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "bloc/overloaded.h"
#include "scope/scope.h"
#include "widgets/bloc_screen.h"
#include "widgets/error_label.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"

namespace {

// The bloc's initial state; the page shows it with Face::Empty.
struct ItemsEmpty
{
};
struct ItemsLoading
{
};
struct ItemsLoaded
{
    QStringList items;
};
struct ItemsError
{
};
using ItemsState = std::variant<ItemsEmpty, ItemsLoading, ItemsLoaded, ItemsError>;
// The screen's first event, and the one the retry button sends again.
struct FetchItems
{
};

// Announces Loading for its fetch; the test announces the rest.
class ItemsBloc : public Bloc<ItemsState>
{
public:
    ItemsBloc()
        : Bloc(ItemsEmpty {})
    { }
    void add(FetchItems)
    {
        // Counted before the handler is launched, so the tests see 1 right after construction and
        // 2 right after a retry click.
        ++fetches;
        launch([this] { return onFetch(); });
    }
    // Lets a test make any state the processor's current state directly, without running a
    // handler.
    void announce(ItemsState state) { emitState(std::move(state)); }

    int fetches = 0;

private:
    // The only state this handler emits is Loading; every later state comes from announce.
    QCoro::Task<> onFetch()
    {
        emitState(ItemsLoading {});
        co_return;
    }
};

using Face = StateView::Face;

// A catalogue page as screens write them: mostly its loaded view.
class ItemsPage : public QWidget
{
public:
    // renders points at a counter owned by the test, bumped on every mapping; it must outlive the
    // page. bandHeight is handed unchanged to the state view.
    ItemsPage(int bandHeight, int *renders, QWidget *parent)
        : QWidget(parent)
    {
        auto *layout = new QVBoxLayout(this);
        m_states = new StateView(this);
        m_states->setBandHeight(bandHeight);
        m_states->setErrorText(QStringLiteral("Something went wrong"));
        m_list = new QLabel;
        // faces() compares the shown widget's object name with "itemList" for the Loaded face.
        m_list->setObjectName(QStringLiteral("itemList"));
        m_states->setLoadedView(m_list);
        layout->addWidget(m_states);
        layout->addStretch(1);

        // Wraps each face so that every mapping increments *renders exactly once and returns the
        // face unchanged.
        const auto counted = [renders](Face face) {
            ++*renders;
            return face;
        };
        // The bloc is looked up from this widget through an enclosing Scope, so the page must
        // already be parented under a provider; ItemsScreen passes itself, and the orphan test
        // puts a Scope on the parent first.
        m_states->follow(Scope::lookupFrom<ItemsBloc>(this),
            Overloaded { [counted](const ItemsLoading &) { return counted(Face::Loading); },
                [this, counted](const ItemsLoaded &s) {
                    // The list text is set before the face is returned, so Loaded shows the joined
                    // items, e.g. "a,b".
                    m_list->setText(s.items.join(QLatin1Char(',')));
                    // ItemsLoaded {} gives Face::Empty; { "a", "b" } gives Face::Loaded.
                    return counted(s.items.isEmpty() ? Face::Empty : Face::Loaded);
                },
                [counted](const ItemsError &) { return counted(Face::Error); },
                [counted](const ItemsEmpty &) { return counted(Face::Empty); } });
    }

private:
    StateView *m_states = nullptr;
    QLabel *m_list = nullptr;
};

class ItemsScreen : public BlocScreen<ItemsBloc>
{
public:
    // Each screen makes a fresh ItemsBloc and names FetchItems as its first event.
    ItemsScreen(int bandHeight, int *renders, QWidget *parent = nullptr)
        : BlocScreen(std::make_shared<ItemsBloc>(), FetchItems {}, parent)
    {
        // The page is made after the base constructor has run, so it is parented to the screen and
        // its Scope lookup finds this screen's bloc.
        setPage(new ItemsPage(bandHeight, renders, this));
    }
};

} // namespace

// Lets ItemsState be used as a test data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ItemsState)

// A screen makes its processor, provides it to its page, sends the first
// event and closes the processor when it goes; the page shows each state
// through one state view and is not touched once gone.
class TestBlocScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void faces_data()
    {
        QTest::addColumn<ItemsState>("state");
        // 0 means the view has no band.
        QTest::addColumn<int>("band");
        QTest::addColumn<Face>("face");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("banded"); // exactly band high

        const ItemsState loaded = ItemsLoaded { { QStringLiteral("a"), QStringLiteral("b") } };
        QTest::newRow("loading") << ItemsState(ItemsLoading {}) << 0 << Face::Loading << "spinner" << false;
        QTest::newRow("loaded") << loaded << 0 << Face::Loaded << "itemList" << false;
        QTest::newRow("loaded, nothing in it")
            << ItemsState(ItemsLoaded {}) << 0 << Face::Empty << "emptyView" << false;
        QTest::newRow("error") << ItemsState(ItemsError {}) << 0 << Face::Error << "errorFace" << false;
        QTest::newRow("initial empty")
            << ItemsState(ItemsEmpty {}) << 0 << Face::Empty << "emptyView" << false;
        QTest::newRow("loading in a band")
            << ItemsState(ItemsLoading {}) << 300 << Face::Loading << "spinner" << true;
        QTest::newRow("error in a band")
            << ItemsState(ItemsError {}) << 300 << Face::Error << "errorFace" << true;
        QTest::newRow("loaded leaves the band") << loaded << 300 << Face::Loaded << "itemList" << false;
    }
    void faces()
    {
        QFETCH(ItemsState, state);
        QFETCH(int, band);
        QFETCH(Face, face);
        QFETCH(QString, shown);
        QFETCH(bool, banded);

        int renders = 0;
        QWidget window;
        // 700 high, so a 300 band fits inside the window.
        window.resize(400, 700);
        auto *layout = new QVBoxLayout(&window);
        auto *screen = new ItemsScreen(band, &renders, &window);
        layout->addWidget(screen);
        window.show();
        // The visibility checks below need a window that is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The first event's Loading came before the page existed; the
        // page starts from the current state.
        const auto bloc = screen->bloc();
        QCOMPARE(bloc->fetches, 1);
        // The page finds the very bloc the screen holds.
        QCOMPARE(Scope::lookupFrom<ItemsBloc>(screen->page()), bloc);
        auto *view = screen->findChild<StateView *>();
        QVERIFY(view);
        QCOMPARE(view->face(), Face::Loading);

        // The face is compared right away, without waiting, so the view must render within
        // announce.
        bloc->announce(state);
        QCOMPARE(view->face(), face);
        QCOMPARE(view->currentWidget()->objectName(), shown);
        QVERIFY(view->currentWidget()->isVisible());
        // The spinner turns only while the face is Loading.
        QCOMPARE(view->spinner()->isSpinning(), face == Face::Loading);
        if (face == Face::Error) {
            QCOMPARE(view->errorLabel()->text(), "Something went wrong");
            QCOMPARE(view->errorLabel()->color(), ErrorLabel::red());
            QVERIFY(view->errorLabel()->isVisible());
            QVERIFY(view->retryButton()->isVisible());
        }
        if (face == Face::Loaded)
            QCOMPARE(view->findChild<QLabel *>("itemList")->text(), "a,b");
        // Height waits with QTRY because the layout settles after the face changes.
        if (banded)
            QTRY_COMPARE(view->height(), band);
        else if (band > 0)
            QTRY_VERIFY(view->height() < band);
    }

    // "重试" sends the screen's first event again, from a page nested
    // anywhere under the screen; a view whose processor no screen provided
    // has nothing to send and offers no button.
    void retrySendsTheFirstEventAgain()
    {
        int renders = 0;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *screen = new ItemsScreen(0, &renders, &window);
        layout->addWidget(screen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto bloc = screen->bloc();
        auto *view = screen->findChild<StateView *>();
        // The first face is Loading, so retry starts hidden.
        QVERIFY(!view->retryButton()->isVisible());

        bloc->announce(ItemsError {});
        QVERIFY(view->retryButton()->isVisible());
        QCOMPARE(view->retryButton()->text(), QStringLiteral("重试"));
        // The click sends FetchItems at once (fetches goes to 2); the Loading it emits is waited
        // for with QTRY.
        QTest::mouseClick(view->retryButton(), Qt::LeftButton);
        QCOMPARE(bloc->fetches, 2);
        QTRY_COMPARE(view->face(), Face::Loading);

        // A widget with its own Scope providing a bloc but no BlocScreen: the page finds the bloc,
        // yet no first event exists, so retry stays hidden.
        QWidget bare;
        auto *scope = new Scope(&bare);
        scope->provideValue<ItemsBloc>(std::make_shared<ItemsBloc>());
        auto *orphan = new ItemsPage(0, &renders, &bare);
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        Scope::lookupFrom<ItemsBloc>(orphan)->announce(ItemsError {});
        auto *orphanView = orphan->findChild<StateView *>();
        QCOMPARE(orphanView->face(), Face::Error);
        QVERIFY(orphanView->errorLabel()->isVisible());
        QVERIFY(!orphanView->retryButton()->isVisible());
    }

    // Whether the whole screen goes (its processor is closed) or only the
    // page (the processor lives on), a later state reaches nothing.
    void nothingRendersAfterThePageHasGone_data()
    {
        QTest::addColumn<bool>("wholeScreen");
        QTest::newRow("screen destroyed") << true;
        QTest::newRow("page destroyed, processor still open") << false;
    }
    void nothingRendersAfterThePageHasGone()
    {
        QFETCH(bool, wholeScreen);

        int renders = 0;
        // No parent and no window; the screen is deleted by hand below.
        auto *screen = new ItemsScreen(0, &renders);
        const auto bloc = screen->bloc();
        const int before = renders;
        // The single render is the page following the bloc's current state.
        QCOMPARE(before, 1);

        if (wholeScreen) {
            // The bloc copy kept above keeps the closed processor alive so announce can still be
            // called on it.
            delete screen;
            screen = nullptr;
            QVERIFY(bloc->isClosed());
        } else {
            // Only the page goes; the screen and its open processor stay.
            delete screen->page();
            QVERIFY(!bloc->isClosed());
        }
        // Two later states, both of which must leave the counter unchanged.
        bloc->announce(ItemsLoaded { { QStringLiteral("late") } });
        bloc->announce(ItemsError {});
        QCOMPARE(renders, before);
        // Deleting a null pointer does nothing in the whole-screen row; in the other row this is
        // what closes the bloc, so the final check holds in both rows.
        delete screen;
        QVERIFY(bloc->isClosed());
    }
};

QTEST_MAIN(TestBlocScreen)
#include "tst_bloc_screen.moc"
