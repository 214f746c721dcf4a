#include "main_window.h"

#include <QGuiApplication>
#include <QTimer>

#include "engine/engine_view_controller.h"
#include "register_generated_plugins.h"
#include "ui_main_window.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
{
    // Size, position and title come from the interface file.
    m_ui->setupUi(this);

    // 1. The view controller with its default settings: it starts the
    //    engine, which loads App and runs its entry with the route "/".
    //    App only builds its widgets here; whatever needs a plug-in runs
    //    from the event loop, after step 5.
    m_viewController = new EngineViewController(this);
    // 2. Remember the frame ...
    const QRect frame = geometry();
    // 3. ... put the view into the window ...
    setCentralWidget(m_viewController);
    // 4. ... and restore the frame the content may have changed; redraw.
    //    Until something has placed the window, only its size is restored:
    //    a position of our own would pin it to the screen's corner instead of
    //    letting the window manager place it.
    if (testAttribute(Qt::WA_Moved))
        setGeometry(frame);
    else
        resize(frame.size());
    update();
    // 5. The plug-ins App calls, registered before the event loop runs.
    RegisterGeneratedPlugins(m_viewController->pluginRegistry());
}

MainWindow::~MainWindow() = default;

int MainWindow::exitCode() const
{
    return m_viewController ? m_viewController->exitCode() : 1;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Without a screen nobody can read the message and close the window,
    // so a failed start ends the program straight away.
    static const QStringList headless { QStringLiteral("offscreen"), QStringLiteral("minimal") };
    if (exitCode() != 0 && headless.contains(QGuiApplication::platformName()))
        QTimer::singleShot(0, this, &QWidget::close);
}
