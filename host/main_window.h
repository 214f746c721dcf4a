#pragma once

#include <QMainWindow>

#include <memory>

class EngineViewController;

namespace Ui {
class MainWindow;
}

// The one window of the program. Its set-up starts the engine (which runs
// App inside the window) and registers the platform plug-ins.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    EngineViewController *viewController() const { return m_viewController; }
    // The program's exit status: non-zero when App could not be started.
    int exitCode() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::MainWindow> m_ui;
    EngineViewController *m_viewController = nullptr;
};
