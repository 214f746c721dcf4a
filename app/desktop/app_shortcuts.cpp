#include "app_shortcuts.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <memory>

#include "navigation/navigator.h"
#include "navigation/screen_door.h"
#include "page/player_page.h"
#include "playback_commands.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/player/player.h"
#include "search/view/search_page.h"

namespace {

// Widgets with text and a cursor: the arrows move it.
bool takesText(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    const auto *combo = qobject_cast<const QComboBox *>(w);
    return combo && combo->isEditable();
}

// Text fields, where Space is typed. A read-only text (a transcript page)
// has no use for it.
bool typesText(const QWidget *w)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(w))
        return !line->isReadOnly();
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return !spin->isReadOnly();
    return takesText(w);
}

// The keypad flag says where a key is on the keyboard, not what it means.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent &key)
{
    return key.modifiers() & ~Qt::KeypadModifier;
}

} // namespace

AppShortcuts::AppShortcuts(QWidget *root, Navigator *navigator, QObject *parent)
    : QObject(parent)
    , m_root(root)
    , m_navigator(navigator)
{
    qApp->installEventFilter(this);
}

AppShortcuts::~AppShortcuts()
{
    qApp->removeEventFilter(this);
}

AppShortcuts::Action AppShortcuts::actionFor(const QKeyEvent &key, const QWidget *receiver) const
{
    // Keys of other windows (dialogs, menus) are theirs.
    if (!m_root || !receiver || receiver->window() != m_root->window())
        return Action::None;

    const Qt::KeyboardModifiers mods = modifiersOf(key);
    const bool text = takesText(receiver);
    switch (key.key()) {
    case Qt::Key_Space:
        if (mods != Qt::NoModifier || typesText(receiver))
            return Action::None;
        return Action::PlayPause;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A tool button does nothing with Return on its own.
        if (mods != Qt::NoModifier || !qobject_cast<const QAbstractButton *>(receiver))
            return Action::None;
        return Action::Activate;
    case Qt::Key_F:
        return mods == Qt::ControlModifier ? Action::Search : Action::None;
    case Qt::Key_Q:
        return mods == Qt::ControlModifier ? Action::Quit : Action::None;
    case Qt::Key_Escape:
        return mods == Qt::NoModifier ? Action::Back : Action::None;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        if (mods == Qt::AltModifier && key.key() == Qt::Key_Left)
            return Action::Back;
        if (mods != Qt::NoModifier || text)
            return Action::None;
        if (const auto *slider = qobject_cast<const QAbstractSlider *>(receiver);
            slider && slider->isSliderDown())
            return Action::None;
        if (!m_navigator || !qobject_cast<PlayPage *>(m_navigator->currentPage()))
            return Action::None;
        return key.key() == Qt::Key_Left ? Action::SeekBack : Action::SeekForward;
    }
    default:
        return Action::None;
    }
}

bool AppShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    // Key events reach the window first and then its focused widget: only
    // the widget's delivery counts.
    if (!watched->isWidgetType())
        return false;
    // An event no widget takes climbs to its parents; it is judged by
    // where it was delivered first, the window's focused widget.
    auto *receiver = static_cast<QWidget *>(watched);
    if (QWidget *focus = receiver->window()->focusWidget();
        focus && (focus == receiver || receiver->isAncestorOf(focus)))
        receiver = focus;
    auto *key = static_cast<QKeyEvent *>(event);
    const Action action = actionFor(*key, receiver);
    if (action == Action::None)
        return false;
    // Claimed here, no other shortcut (the navigator's own back key among
    // them) fires as well; the press that follows is ours.
    key->accept();
    if (type == QEvent::KeyPress) {
        // Holding a key repeats only a seek; a held Space, Return or Escape
        // would toggle, click or leave page after page.
        const bool seek = action == Action::SeekBack || action == Action::SeekForward;
        if (!key->isAutoRepeat() || seek)
            perform(action, receiver);
    }
    return true;
}

void AppShortcuts::perform(Action action, QWidget *receiver)
{
    switch (action) {
    case Action::None:
        break;
    case Action::PlayPause:
        if (const auto model = Scope::tryLookupFrom<SongModel>(m_root))
            PlaybackCommands::playPause(*model);
        break;
    case Action::Activate:
        if (auto *button = qobject_cast<QAbstractButton *>(receiver))
            button->click();
        break;
    case Action::Search:
        openSearch();
        break;
    case Action::Back:
        if (m_navigator)
            m_navigator->maybePop();
        break;
    case Action::SeekBack:
        seekBy(-std::chrono::milliseconds(seekStep));
        break;
    case Action::SeekForward:
        seekBy(std::chrono::milliseconds(seekStep));
        break;
    case Action::Quit:
        // Closing the main window ends the program.
        if (m_root)
            m_root->window()->close();
        break;
    }
}

void AppShortcuts::openSearch()
{
    if (!m_navigator || qobject_cast<SearchPage *>(m_navigator->currentPage()))
        return;
    ScreenDoor::openSearch(m_navigator);
}

void AppShortcuts::seekBy(std::chrono::milliseconds delta)
{
    // Through the strip, as a move of its handle: it shows the new place at
    // once and holds off the player's older positions until the seek is done.
    QWidget *page = m_navigator ? m_navigator->currentPage() : nullptr;
    if (Player *strip = page ? page->findChild<Player *>() : nullptr)
        strip->seekBy(delta);
}
