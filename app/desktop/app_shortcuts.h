#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

class Navigator;
class QKeyEvent;
class QWidget;

// The app's keyboard shortcuts, for every page of the root's window:
//   Space        play or pause, wherever the focus is but in a text field
//   Return,
//   Enter        activate the focused card, row, record or button
//   Ctrl+F       the search screen (unless it is already on top)
//   Escape,
//   Alt+Left     back, through the navigator's back action and its guards
//   Left, Right  10 s back or forward, on the player screen only
//   Ctrl+Q       quit
// An application-wide filter claims a key at its ShortcutOverride and acts
// on the key press that follows. It leaves a key alone where the focused
// widget needs it: editable text fields keep Space, texts with a cursor
// keep the arrows, and a slider keeps them while its handle is held.
// Space is never a button's press here, as in desktop players: with the
// focus on a page's back control it would leave the page instead of
// pausing. Return activates instead: rows and records take it themselves,
// and a focused button (a card is one) is clicked from here.
class AppShortcuts : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds seekStep { 10 };

    enum class Action { None, PlayPause, Activate, Search, Back, SeekBack, SeekForward, Quit };
    Q_ENUM(Action)

    AppShortcuts(QWidget *root, Navigator *navigator, QObject *parent = nullptr);
    ~AppShortcuts() override;

    // What key does when it is delivered to receiver (the focused widget,
    // or the window when nothing has focus).
    Action actionFor(const QKeyEvent &key, const QWidget *receiver) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void perform(Action action, QWidget *receiver);
    void openSearch();
    void seekBy(std::chrono::milliseconds delta);

    QPointer<QWidget> m_root;
    QPointer<Navigator> m_navigator;
};
