#pragma once

#include <QObject>

class MainWindow;

// Application-level behaviour of the program: it quits when its last window
// closes, with the main window's exit status.
class AppDelegate : public QObject
{
    Q_OBJECT
public:
    explicit AppDelegate(const MainWindow *mainWindow, QObject *parent = nullptr);

    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }

private:
    const MainWindow *m_mainWindow;
};
