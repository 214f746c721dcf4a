#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>

class Navigator;
class QKeyEvent;
class QWidget;

// The app's keyboard shortcuts, for every page of the root's window:
//   Space        play or pause
//   Ctrl+F       the search screen (unless it is already on top)
//   Escape,
//   Alt+Left     back, through the navigator's back action and its guards
//   Left, Right  10 s back or forward, on the player screen only
//   Ctrl+Q       quit
// An application-wide filter claims a key at its ShortcutOverride and acts
// on the key press that follows. It leaves a key alone where the focused
// widget needs it: text fields (and buttons) keep Space, text fields keep
// the arrows, and a slider keeps them while its handle is held.
class AppShortcuts : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds seekStep { 10 };

    enum class Action { None, PlayPause, Search, Back, SeekBack, SeekForward, Quit };
    Q_ENUM(Action)

    AppShortcuts(QWidget *root, Navigator *navigator, QObject *parent = nullptr);
    ~AppShortcuts() override;

    // What key does when it is delivered to receiver (the focused widget,
    // or the window when nothing has focus).
    Action actionFor(const QKeyEvent &key, const QWidget *receiver) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void perform(Action action);
    void openSearch();
    void seekBy(std::chrono::milliseconds delta);

    QPointer<QWidget> m_root;
    QPointer<Navigator> m_navigator;
};
