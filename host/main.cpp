#include <QApplication>

#include "app_delegate.h"
#include "main_window.h"

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    MainWindow window;
    AppDelegate delegate(&window);
    window.show();
    return application.exec();
}
