#include "app_delegate.h"

#include <QGuiApplication>

#include "main_window.h"

AppDelegate::AppDelegate(const MainWindow *mainWindow, QObject *parent)
    : QObject(parent)
    , m_mainWindow(mainWindow)
{
    // The delegate decides, so that the exit status survives: Qt's own
    // quit-on-last-window would always end with 0.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    connect(qGuiApp, &QGuiApplication::lastWindowClosed, this, [this] {
        if (applicationShouldTerminateAfterLastWindowClosed())
            QCoreApplication::exit(m_mainWindow ? m_mainWindow->exitCode() : 0);
    });
}
