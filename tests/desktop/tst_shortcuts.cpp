// The app's keyboard shortcuts in an offscreen window: a navigator with a
// home page, pages above it and the real player and search screens, over
// the real play queue with a fake audio player. Keys are delivered the way
// the window system delivers them: to the focused widget (or the window),
// after a shortcut-override round. Also where the navigator puts the focus
// as pages come and go, since that decides what a key reaches.
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

#include "../providers/fake_audio_player.h"
#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "desktop/app_shortcuts.h"
#include "navigation/back_guard.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/player/app_bar_record.h"
#include "screens/song_item.h"
#include "widgets/tappable_card.h"
#include "search/view/search_page.h"
#include "support/app_fixture.h"
#include "support/await.h"
#include "support/fake_share_sheet.h"
#include "support/records.h"

using namespace std::chrono_literals;

namespace {

// The page on top of the stack; every page but the home page lies over two others.
enum class Where { Home, Editor, PlayerScreen, Search };
// What has the keyboard focus on that page.
enum class Focus {
    // keys() turns each value into focus on the top page: Nothing clears the focus so the key goes
    // to the window itself, each text value focuses the editor page's widget of that name, Slider
    // and HeldSlider focus the player screen's slider (HeldSlider also holds it down), and Any
    // leaves whatever focus the page gave itself.
    Nothing,
    LineEdit,
    TextEdit,
    PlainTextEdit,
    EditableCombo,
    ReadOnlyText,
    Slider,
    HeldSlider,
    Any
};
// Nothing: the key reaches the focused widget and nothing else happens.
// Swallowed: the key is taken and nothing happens.
enum class Effect { Nothing, Swallowed, PlayPause, Search, Back, Seek, Quit };

// Builds a song through records::song whose title carries its id; init queues episodes 1, 2 and 3
// and plays the first, and the controls page shows episode 2 as its row.
Song episode(qint64 id)
{
    return records::song(id, QStringLiteral("第%1讲").arg(id));
}

// Counts presses of one key that reach a widget.
class KeySpy : public QObject
{
public:
    // The filter sits on the target itself, so it sees only events sent to that widget; a key
    // taken as a shortcut in the override round is never sent as a KeyPress and so never counts.
    KeySpy(QWidget *target, int key)
        : m_target(target)
        , m_key(key)
    {
        target->installEventFilter(this);
    }
    // The QPointer is null once the widget is gone, so the filter is removed only from a widget
    // that still exists; a key that closes a page may delete the target before the spy ends.
    ~KeySpy() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    // Counts KeyPress events of m_key only, auto-repeated ones included; releases and
    // ShortcutOverride events are not counted.
    int presses = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == m_key)
            ++presses;
        // Returning false lets the widget still receive and handle the key; the spy only watches.
        return false;
    }

private:
    QPointer<QWidget> m_target;
    int m_key;
};

} // namespace

// Lets these enums and PageTransition be columns of data-driven rows, which QFETCH reads back.
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(Focus)
Q_DECLARE_METATYPE(Effect)
Q_DECLARE_METATYPE(PageTransition)

class TestShortcuts : public QObject
{
    Q_OBJECT
    std::optional<AppFixture> m_app;
    // The fixture's play queue, shared with the screens; cleanup drops it after the window and
    // before the fixture.
    std::shared_ptr<SongModel> m_model;
    // Owns the navigator, its pages and the shortcuts, so resetting it deletes every page before
    // the queue goes.
    std::unique_ptr<QWidget> m_root;
    Navigator *m_navigator = nullptr;
    // How many times any page's back guard was asked; keys() and controls() reset it just before
    // the key.
    int m_backAsked = 0;
    // Names of the controls page's parts whose activation fired, in order.
    QStringList m_activated;

    // The fixture's player seen as the fake, for its recorded calls and to emit its signals by
    // hand; dynamic_cast gives null if it is not the fake.
    FakeAudioPlayer *player() const { return dynamic_cast<FakeAudioPlayer *>(m_model->audioPlayer()); }

    // Every page counts the back actions that ask it; only the home page
    // refuses, as the home screen may.
    QWidget *guarded(QWidget *page, bool mayLeave = true)
    {
        // mayLeave is captured by value, so each page keeps its own answer; the return value
        // decides whether the back action may close the page.
        new BackGuard(page, [this, mayLeave] {
            ++m_backAsked;
            return mayLeave;
        });
        return page;
    }
    void push(QWidget *page)
    {
        // No route name and no transition, so the page is in place at once and no test has to wait
        // for an animation.
        m_navigator->push(PageRoute { guarded(page), QString(), PageTransition::None });
    }

    // Static because it needs no test state; the object names are the ones keys() looks up through
    // focusOn.
    static QWidget *editorPage()
    {
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *lineEdit = new QLineEdit(page);
        lineEdit->setObjectName("lineEdit");
        auto *textEdit = new QTextEdit(page);
        textEdit->setObjectName("textEdit");
        auto *plainTextEdit = new QPlainTextEdit(page);
        plainTextEdit->setObjectName("plainTextEdit");
        auto *combo = new QComboBox(page);
        combo->setObjectName("combo");
        // Editable, so the combo has a line edit of its own that may take the focus; focusOn
        // accepts a focused descendant for that reason.
        combo->setEditable(true);
        // A QTextBrowser is read-only, so it stands for text that takes focus but not typing; the
        // row with it expects Space to play or pause.
        auto *readOnly = new QTextBrowser(page);
        readOnly->setObjectName("readOnlyText");
        readOnly->setPlainText(QStringLiteral("文字稿"));
        for (QWidget *w :
            std::initializer_list<QWidget *> { lineEdit, textEdit, plainTextEdit, combo, readOnly })
            layout->addWidget(w);
        return page;
    }

    // A pushed page of the app's own parts: the top bar with its back
    // button and the small record, a card, an episode row, a button and a
    // line edit. Each activation is noted by name in m_activated.
    QWidget *controlsPage()
    {
        // Not static, as the connections capture this to write m_activated.
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        auto *bar = new PageAppBar(QStringLiteral("节目"), page);
        // controls() finds this record by the name appBarRecord; its activation shows as the
        // player screen on top, not as a signal.
        bar->addTrailing(new AppBarRecord(bar));
        // Found by the name backButton; the click is noted on top of whatever back action the bar
        // itself performs.
        connect(bar->findChild<QToolButton *>("backButton"), &QToolButton::clicked, this,
            [this] { m_activated << "backButton"; });
        layout->addWidget(bar);
        auto *card = new TappableCard(page);
        card->setObjectName("card");
        card->setMinimumHeight(60);
        connect(card, &TappableCard::tapped, this, [this] { m_activated << "card"; });
        layout->addWidget(card);
        // The row's activation callback notes it, so Return or keypad Enter on the row shows up as
        // "row".
        auto *row = new SongItem(
            episode(2), Artist(), [this] { m_activated << "row"; }, page);
        row->setObjectName("row");
        layout->addWidget(row);
        auto *button = new QToolButton(page);
        button->setObjectName("button");
        connect(button, &QToolButton::clicked, this, [this] { m_activated << "button"; });
        layout->addWidget(button);
        auto *lineEdit = new QLineEdit(page);
        lineEdit->setObjectName("lineEdit");
        layout->addWidget(lineEdit);
        return page;
    }

    void showWindow()
    {
        m_root->resize(420, 760);
        m_root->show();
        // Keys must go into an active window; qWaitForWindowActive records a failure if it never
        // becomes active.
        m_root->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root.get()));
    }

    // Presses and releases a key where the window system would deliver it;
    // returns how many presses reached that widget.
    int deliver(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        // With no focus widget the key goes to the window itself, as the window system would send
        // it, and the spy watches that same target.
        QWidget *target = m_root->focusWidget() ? m_root->focusWidget() : m_root.get();
        KeySpy spy(target, key);
        // Space and Return carry their text as a real key does, so a line edit really types the
        // space that controls() checks; every other key goes without text.
        QString text;
        if (key == Qt::Key_Space)
            text = QStringLiteral(" ");
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            text = QStringLiteral("\r");
        // For a press, simulateEvent first sends the shortcut-override event and stops there if it
        // is accepted, so a key a shortcut takes leaves presses at 0.
        QTest::simulateEvent(target, true, key, modifiers, text, repeat);
        QTest::simulateEvent(target, false, key, modifiers, text, repeat);
        return spy.presses;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Done once for the whole run: the screen factories and the fake share sheet and URL
        // launcher stay in place for every test.
        registerScreenFactories();
        FakeShareSheet::install();
        FakeUrlLauncher::install();
    }

    void init()
    {
        // The global CDN settings outlive each fixture, so they go back to their defaults and get
        // an image host before the app is built.
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().img = QStringLiteral("img.test");
        m_backAsked = 0;
        m_activated.clear();

        // Playing the first of three, 100 s long.
        m_app.emplace();
        m_model = m_app->model();
        m_model->setSongs({ episode(1), episode(2), episode(3) });
        m_model->setCurrentIndex(0);
        // await blocks until play has finished, so the queue is playing before any key; keys()
        // expects isPlaying to change only for PlayPause.
        await(m_model->play(episode(1)));
        // The fake player announces a 100 s duration by hand; the seek rows clamp against it, e.g.
        // Right from 95 s sends seek 100000 rather than 105000.
        Q_EMIT player()->durationChanged(100s);

        m_root = std::make_unique<QWidget>();
        // Hiding or closing this window must not quit the test application; the Quit row then only
        // sees the window hidden.
        m_root->setAttribute(Qt::WA_QuitOnClose, false);
        m_navigator = new Navigator(m_root.get());
        auto *layout = new QVBoxLayout(m_root.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_navigator);
        // Installed on the window that receives every key, after the navigator exists and before
        // any page is pushed.
        new AppShortcuts(m_root.get(), m_navigator, m_root.get());
        // The home page, named "/", has a guard that refuses, so Back at home asks once and the
        // depth stays the same.
        m_navigator->push(
            PageRoute { guarded(new QWidget, false), QStringLiteral("/"), PageTransition::None });
    }

    void cleanup()
    {
        // The window and its pages go first, then the queue they used, then the fixture that made
        // it.
        m_root.reset();
        m_model.reset();
        m_app.reset();
    }

    // Each row gives the key and modifiers, whether it is an auto-repeat, the page on top, what
    // holds the focus, the start position in seconds, the expected effect and the fake player's
    // calls in order.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<Where>("where");
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<int>("positionS"); // the player's position before the key
        QTest::addColumn<Effect>("effect");
        QTest::addColumn<QStringList>("calls");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        // From a playing queue, play/pause calls pause on the player.
        const QStringList pause { "pause" };
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        row("Space, nothing focused") << int(Qt::Key_Space) << none << false << Where::Home << Focus::Nothing
                                      << 0 << Effect::PlayPause << pause;
        row("Space in a line edit") << int(Qt::Key_Space) << none << false << Where::Editor << Focus::LineEdit
                                    << 0 << Effect::Nothing << QStringList {};
        row("Space in a text edit") << int(Qt::Key_Space) << none << false << Where::Editor << Focus::TextEdit
                                    << 0 << Effect::Nothing << QStringList {};
        row("Space in a plain text edit") << int(Qt::Key_Space) << none << false << Where::Editor
                                          << Focus::PlainTextEdit << 0 << Effect::Nothing << QStringList {};
        row("Space in an editable combo") << int(Qt::Key_Space) << none << false << Where::Editor
                                          << Focus::EditableCombo << 0 << Effect::Nothing << QStringList {};
        row("Space on a read-only text") << int(Qt::Key_Space) << none << false << Where::Editor
                                         << Focus::ReadOnlyText << 0 << Effect::PlayPause << pause;
        row("Return in a line edit") << int(Qt::Key_Return) << none << false << Where::Editor
                                     << Focus::LineEdit << 0 << Effect::Nothing << QStringList {};
        row("Space on the player's slider") << int(Qt::Key_Space) << none << false << Where::PlayerScreen
                                            << Focus::Slider << 0 << Effect::PlayPause << pause;
        // Only an auto-repeated press is sent here, and it is swallowed: no press reaches the
        // widget and the player is not called, so a held Space toggles once.
        row("Space held down toggles once") << int(Qt::Key_Space) << none << true << Where::Home
                                            << Focus::Nothing << 0 << Effect::Swallowed << QStringList {};
        row("Ctrl+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << Where::Home
                      << Focus::Nothing << 0 << Effect::Search << QStringList {};
        row("Ctrl+F in a line edit") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                                     << Where::Editor << Focus::LineEdit << 0 << Effect::Search
                                     << QStringList {};
        // On the search screen Ctrl+F is taken but pushes no second search page.
        row("Ctrl+F on the search screen")
            << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << false << Where::Search
            << Focus::Any << 0 << Effect::Swallowed << QStringList {};
        row("Escape") << int(Qt::Key_Escape) << none << false << Where::Editor << Focus::Nothing << 0
                      << Effect::Back << QStringList {};
        row("Escape in a line edit") << int(Qt::Key_Escape) << none << false << Where::Editor
                                     << Focus::LineEdit << 0 << Effect::Back << QStringList {};
        row("Alt+Left goes back one page")
            << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << false << Where::Editor
            << Focus::Nothing << 0 << Effect::Back << QStringList {};
        row("Escape at home asks the guard") << int(Qt::Key_Escape) << none << false << Where::Home
                                             << Focus::Nothing << 0 << Effect::Back << QStringList {};
        // 5 s minus one step clamps to the start: seek 0 ms.
        row("Left at the start stops at 0")
            << int(Qt::Key_Left) << none << false << Where::PlayerScreen << Focus::Nothing << 5
            << Effect::Seek << QStringList { "seek 0" };
        // From 5 s one step forward is 15 s, sent in milliseconds, so a step is 10 s.
        row("Right") << int(Qt::Key_Right) << none << false << Where::PlayerScreen << Focus::Nothing << 5
                     << Effect::Seek << QStringList { "seek 15000" };
        row("Right near the end stops at the end")
            << int(Qt::Key_Right) << none << false << Where::PlayerScreen << Focus::Nothing << 95
            << Effect::Seek << QStringList { "seek 100000" };
        // Unlike Space, an auto-repeated Right still seeks: 50 s becomes 60000 ms.
        row("Right held down keeps seeking")
            << int(Qt::Key_Right) << none << true << Where::PlayerScreen << Focus::Nothing << 50
            << Effect::Seek << QStringList { "seek 60000" };
        // The focused slider does not keep Left for itself; the shortcut seeks from 50 s back to
        // 40000 ms.
        row("Left on the player's slider")
            << int(Qt::Key_Left) << none << false << Where::PlayerScreen << Focus::Slider << 50
            << Effect::Seek << QStringList { "seek 40000" };
        // While the slider is held the shortcut stands aside: the press reaches the slider and no
        // seek is sent.
        row("Left while the slider is held") << int(Qt::Key_Left) << none << false << Where::PlayerScreen
                                             << Focus::HeldSlider << 50 << Effect::Nothing << QStringList {};
        // Arrows seek only on the player screen; elsewhere the key reaches the window and nothing
        // else happens.
        row("Left on another page") << int(Qt::Key_Left) << none << false << Where::Editor << Focus::Nothing
                                    << 0 << Effect::Nothing << QStringList {};
        // Ctrl+Q acts even from a line edit; the only sign checked is the window no longer
        // visible.
        row("Ctrl+Q") << int(Qt::Key_Q) << Qt::KeyboardModifiers(Qt::ControlModifier) << false
                      << Where::Editor << Focus::LineEdit << 0 << Effect::Quit << QStringList {};
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, repeat);
        QFETCH(Where, where);
        QFETCH(Focus, focus);
        QFETCH(int, positionS);
        QFETCH(Effect, effect);
        QFETCH(QStringList, calls);

        // Every page but home lies over a plain page and the home page, so depth is 3 and Back
        // lands on a plain page.
        switch (where) {
        case Where::Home:
            break;
        case Where::Editor:
            push(new QWidget);
            push(editorPage());
            break;
        case Where::PlayerScreen:
            push(new QWidget);
            push(new PlayPage(false));
            break;
        case Where::Search:
            push(new QWidget);
            push(new SearchPage);
            break;
        }
        QWidget *top = m_navigator->currentPage();
        showWindow();
        // Emitted once the page is built and the window shown, so the seek rows start from this
        // position.
        Q_EMIT player()->positionChanged(std::chrono::seconds(positionS));

        // Searches only the top page, so a name on a page below never matches.
        const auto focusOn = [&](const char *name) {
            auto *w = top->findChild<QWidget *>(QString::fromLatin1(name));
            QVERIFY(w);
            w->setFocus();
            // An editable combo may hand the focus to its line edit.
            QWidget *focused = m_root->focusWidget();
            QVERIFY(focused && (focused == w || w->isAncestorOf(focused)));
        };
        switch (focus) {
        case Focus::Nothing:
            // With the focus cleared, deliver sends the key to the window itself.
            if (QWidget *w = m_root->focusWidget())
                w->clearFocus();
            QVERIFY(!m_root->focusWidget());
            break;
        case Focus::LineEdit:
            focusOn("lineEdit");
            break;
        case Focus::TextEdit:
            focusOn("textEdit");
            break;
        case Focus::PlainTextEdit:
            focusOn("plainTextEdit");
            break;
        case Focus::EditableCombo:
            focusOn("combo");
            break;
        case Focus::ReadOnlyText:
            focusOn("readOnlyText");
            break;
        case Focus::Slider:
        case Focus::HeldSlider:
            focusOn("slider");
            // setSliderDown marks the slider as being dragged, as a held mouse button does,
            // without any mouse event.
            if (focus == Focus::HeldSlider)
                top->findChild<QSlider *>("slider")->setSliderDown(true);
            break;
        case Focus::Any:
            break;
        }

        // Taken after all set-up, so only the delivered key's effects are measured.
        const int depth = m_navigator->depth();
        player()->calls.clear();
        m_backAsked = 0;
        QSignalSpy leave(m_navigator, &Navigator::leaveRequested);

        // Nothing means the press reached the focus target exactly once; every other effect means
        // the key was taken before it arrived, so zero.
        QCOMPARE(deliver(key, modifiers, repeat), effect == Effect::Nothing ? 1 : 0);
        QCOMPARE(player()->calls, calls);
        // The queue has played since init, so it stops only when the key plays or pauses.
        QCOMPARE(m_model->isPlaying(), effect != Effect::PlayPause);
        QCOMPARE(m_backAsked, effect == Effect::Back ? 1 : 0);
        // Search pushes one page; Back pops one except at home, whose guard refuses.
        int expectedDepth = depth;
        if (effect == Effect::Search)
            expectedDepth = depth + 1;
        else if (effect == Effect::Back && where != Where::Home)
            expectedDepth = depth - 1;
        QCOMPARE(m_navigator->depth(), expectedDepth);
        // A search page is on top after Ctrl+F, or was already there in the Search rows.
        QCOMPARE(qobject_cast<SearchPage *>(m_navigator->currentPage()) != nullptr,
            effect == Effect::Search || where == Where::Search);
        // No row may make the navigator ask to leave the app, not even Back at home.
        QCOMPARE(leave.count(), 0);
        // Only Quit hides the window.
        QCOMPARE(m_root->isVisible(), effect != Effect::Quit);
    }

    // Space plays or pauses on every part of a page but a text field, and
    // does nothing else; Return (and the keypad's Enter) activates the part.
    void controls_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("playPause");
        QTest::addColumn<QString>("activated");
        QTest::addColumn<QString>("typed");

        const int space = Qt::Key_Space;
        const int ret = Qt::Key_Return;
        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        // Two rows per part: Space must pause without activating it, Return must activate it
        // without pausing.
        for (const char *part : { "card", "row", "appBarRecord", "button", "backButton" }) {
            QTest::addRow("Space on %s", part) << space << none << part << true << ""
                                               << "";
            QTest::addRow("Return on %s", part) << ret << none << part << false << part << "";
        }
        // The keypad's Enter carries KeypadModifier and must act as Return does.
        QTest::newRow("keypad Enter on button")
            << int(Qt::Key_Enter) << keypad << "button" << false << "button"
            << "";
        QTest::newRow("keypad Enter on row") << int(Qt::Key_Enter) << keypad << "row" << false << "row"
                                             << "";
        // In a line edit Space types a space and leaves playback alone.
        QTest::newRow("Space in a line edit") << space << none << "lineEdit" << false << ""
                                              << " ";
    }
    void controls()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, focus);
        QFETCH(bool, playPause);
        QFETCH(QString, activated);
        QFETCH(QString, typed);

        // A plain page below gives the back button somewhere to return to.
        push(new QWidget);
        push(controlsPage());
        QWidget *page = m_navigator->currentPage();
        showWindow();
        auto *w = page->findChild<QWidget *>(focus);
        QVERIFY(w);
        w->setFocus();
        QWidget *focused = m_root->focusWidget();
        QVERIFY(focused && (focused == w || w->isAncestorOf(focused)));

        const int depth = m_navigator->depth();
        player()->calls.clear();
        m_backAsked = 0;
        // The press count is not compared here; activation is seen through m_activated, the
        // navigator and the player instead.
        deliver(key, modifiers);

        // The small record's activation is the player screen coming on top.
        if (qobject_cast<PlayPage *>(m_navigator->currentPage()))
            m_activated << "appBarRecord";
        QCOMPARE(m_activated, activated.isEmpty() ? QStringList {} : QStringList { activated });
        // The player screen loads the current audio as it opens; only what
        // starts or stops playback counts.
        QStringList transport;
        for (const QString &call : std::as_const(player()->calls)) {
            if (call == "pause" || call == "resume" || call.startsWith("play "))
                transport << call;
        }
        QCOMPARE(transport, playPause ? QStringList { "pause" } : QStringList {});
        // Playback is untouched unless Space paused it; opening the player through the record must
        // neither stop nor restart it.
        QCOMPARE(m_model->isPlaying(), !playPause);
        // Only the back button's own activation leaves the page.
        QCOMPARE(m_backAsked, activated == "backButton" ? 1 : 0);
        int expectedDepth = depth;
        // The record pushes the player screen; the back button pops the controls page.
        if (activated == "appBarRecord")
            expectedDepth = depth + 1;
        else if (activated == "backButton")
            expectedDepth = depth - 1;
        QCOMPARE(m_navigator->depth(), expectedDepth);
        QVERIFY(!qobject_cast<SearchPage *>(m_navigator->currentPage()));
        // Only the line-edit row types into it; every other row leaves it empty.
        QCOMPARE(page->findChild<QLineEdit *>("lineEdit")->text(), typed);
    }

    // A page that comes on top has the focus on its content, never on its
    // back button, with either transition; Space there plays or pauses
    // unless the content is a text field.
    void pageFocus_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<PageTransition>("transition");
        // The focused widget's name; "content" is any widget outside the top bar.
        QTest::addColumn<QString>("focus");

        // The card is the first widget outside the top bar that takes focus, with or without
        // animation.
        QTest::newRow("first content widget") << "controls" << PageTransition::None << "card";
        QTest::newRow("first content widget, animated") << "controls" << PageTransition::Standard << "card";
        // With only the bar and a label, the page itself holds the focus.
        QTest::newRow("nothing focusable: the page") << "empty" << PageTransition::Standard << "emptyPage";
        // On the player screen any content widget will do, so its name is not compared.
        QTest::newRow("player screen") << "player" << PageTransition::Standard << "content";
        QTest::newRow("search screen keeps its field")
            << "search" << PageTransition::Standard << "searchField";
    }
    void pageFocus()
    {
        QFETCH(QString, page);
        QFETCH(PageTransition, transition);
        QFETCH(QString, focus);

        // The page below holds the focus, as a page the user came from does.
        auto *below = new QWidget;
        (new QVBoxLayout(below))->addWidget(new QToolButton(below));
        push(below);
        showWindow();
        QVERIFY(below->isAncestorOf(m_root->focusWidget()));
        QWidget *top = nullptr;
        if (page == "controls") {
            top = controlsPage();
        } else if (page == "empty") {
            top = new QWidget;
            top->setObjectName("emptyPage");
            auto *layout = new QVBoxLayout(top);
            layout->addWidget(new PageAppBar(QStringLiteral("空"), top));
            layout->addWidget(new QLabel(QStringLiteral("没有内容"), top));
        } else if (page == "player") {
            top = new PlayPage(false);
        } else {
            top = new SearchPage;
        }
        // Pushed with the row's transition; the wait lets any animation end before the focus is
        // read.
        m_navigator->push(PageRoute { guarded(top), QString(), transition });
        QTRY_VERIFY(!m_navigator->isInTransition());

        QWidget *focused = m_root->focusWidget();
        QVERIFY(focused);
        QVERIFY(focused == top || top->isAncestorOf(focused));
        // Walks up from the focused widget to the page and fails if any widget on the way is the
        // navigator's top bar, naming the focused widget.
        for (QWidget *w = focused; w != top; w = w->parentWidget())
            QVERIFY2(w->objectName() != Navigator::topBarName, qPrintable(focused->objectName()));
        if (focus != "content")
            QCOMPARE(focused->objectName(), focus);

        const int depth = m_navigator->depth();
        player()->calls.clear();
        deliver(Qt::Key_Space);
        // Only a line edit counts as a text field here; the search screen's field is one, so Space
        // there must not pause.
        const bool field = qobject_cast<QLineEdit *>(focused);
        QCOMPARE(player()->calls, field ? QStringList {} : QStringList { "pause" });
        QCOMPARE(m_navigator->depth(), depth);
        QCOMPARE(m_backAsked, 0);
    }

    // Back from a page puts the focus where it was on the page below. Left
    // to Qt, the focus of the page that closes moves on through the
    // window's Tab chain and lands on the first button there, a home bar's
    // search action: Space then opened the search screen.
    void focusReturnsOnBack_data()
    {
        QTest::addColumn<QString>("focusBefore"); // on the home page before the push
        QTest::addColumn<bool>("hiddenMeanwhile"); // that widget was hidden while covered
        QTest::addColumn<QString>("focusAfter");

        // Focus set on the second card comes back to it.
        QTest::newRow("the widget that had it") << "homeCard2" << false << "homeCard2";
        // With nothing focused by hand, the first card, the page's first content widget, gets the
        // focus back.
        QTest::newRow("the page's first choice") << "" << false << "homeCard1";
        // The remembered widget is hidden while covered, so focus falls back to the first card and
        // not to the search button.
        QTest::newRow("that widget gone: the content") << "homeCard2" << true << "homeCard1";
    }
    void focusReturnsOnBack()
    {
        QFETCH(QString, focusBefore);
        QFETCH(bool, hiddenMeanwhile);
        QFETCH(QString, focusAfter);

        // A home page as the app's: a bar with the search action, then cards.
        auto *home = new QWidget;
        auto *layout = new QVBoxLayout(home);
        auto *bar = new QWidget(home);
        // Named as the navigator's top bar, so its search button counts as bar, not content, when
        // the focus is chosen.
        bar->setObjectName(Navigator::topBarName);
        auto *search = new QToolButton(bar);
        search->setObjectName("homeSearchButton");
        // A click pushes a search screen, so a Space that lands on this button shows up as a
        // SearchPage on top.
        connect(search, &QToolButton::clicked, this, [this] {
            m_navigator->push(PageRoute { new SearchPage, QString(), PageTransition::Standard });
        });
        (new QHBoxLayout(bar))->addWidget(search);
        layout->addWidget(bar);
        for (const char *name : { "homeCard1", "homeCard2" }) {
            auto *card = new TappableCard(home);
            card->setObjectName(name);
            card->setMinimumHeight(60);
            layout->addWidget(card);
        }
        push(home);
        showWindow();
        // An empty name focuses nothing by hand and leaves the navigator's own choice.
        if (!focusBefore.isEmpty())
            home->findChild<QWidget *>(focusBefore)->setFocus();

        // Pushed with the standard transition; the wait lets it finish before the page below is
        // changed.
        m_navigator->push(PageRoute { guarded(controlsPage()), QString(), PageTransition::Standard });
        QTRY_VERIFY(!m_navigator->isInTransition());
        if (hiddenMeanwhile)
            home->findChild<QWidget *>(focusBefore)->hide();
        const int depth = m_navigator->depth();

        // Escape goes back through the controls page's guard, which lets it leave.
        deliver(Qt::Key_Escape);
        QCOMPARE(m_navigator->depth(), depth - 1);
        QVERIFY(m_root->focusWidget());
        QCOMPARE(m_root->focusWidget()->objectName(), focusAfter);

        player()->calls.clear();
        // Space on the restored focus must pause and push nothing; on the search button it would
        // open the search screen.
        deliver(Qt::Key_Space);
        QCOMPARE(player()->calls, QStringList { "pause" });
        QCOMPARE(m_navigator->depth(), depth - 1);
        QVERIFY(!qobject_cast<SearchPage *>(m_navigator->currentPage()));
    }
};

// Creates the QApplication the widgets need and runs every private slot, each data-driven test
// once per row.
QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
