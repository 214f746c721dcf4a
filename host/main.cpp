#include <QApplication>
#include <QIcon>

#include "app_delegate.h"
#include "main_window.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    // The desktop matches windows and media controls to the installed
    // desktop entry by this name (on Wayland it is the app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("app.lumora.Lumora"));
    QIcon icon = QIcon::fromTheme(QStringLiteral("app.lumora.Lumora"));
    if (icon.isNull()) // installed outside the icon theme's search path
        for (int size : { 16, 32, 48, 64, 128, 256 })
            icon.addFile(QCoreApplication::applicationDirPath()
                + QStringLiteral("/../share/icons/hicolor/%1x%1/apps/app.lumora.Lumora.png").arg(size));
    QApplication::setWindowIcon(icon);
    MainWindow window;
    AppDelegate delegate(&window);
    window.show();
    return application.exec();
}
