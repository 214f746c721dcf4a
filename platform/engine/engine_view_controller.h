#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "app_entry.h"
#include "engine_host.h"
#include "platform_export.h"

class QLabel;
class QVBoxLayout;

struct EngineSettings
{
    // Empty: AppLibrary::resolvePath().
    QString libraryPath;
    QString initialRoute = QStringLiteral("/");
};

// The view the host window shows. Constructing it starts the engine: it
// loads libApp, resolves App's entry and runs it with the first route; App
// puts its root widget into this view. A library that is missing or broken,
// or an entry that fails, never takes the process down: the view shows the
// message, stderr gets it too, and exitCode() is non-zero.
class LUMORA_PLATFORM_EXPORT EngineViewController : public QWidget, public EngineHost
{
    Q_OBJECT
public:
    explicit EngineViewController(QWidget *parent = nullptr);
    explicit EngineViewController(const EngineSettings &settings, QWidget *parent = nullptr);
    // Runs an entry that is linked into the program instead of loaded.
    EngineViewController(AppEntryFunction entry, const EngineSettings &settings, QWidget *parent = nullptr);
    ~EngineViewController() override;

    bool isRunning() const { return m_running; }
    // 0 while App runs; the program's exit status otherwise.
    int exitCode() const { return m_running ? 0 : 1; }
    QString errorMessage() const { return m_error; }
    QWidget *rootWidget() const { return m_root; }

    // EngineHost
    QWidget *view() const override;
    void setRootWidget(QWidget *root) override;
    PluginRegistry &pluginRegistry() const override;
    QString initialRoute() const override { return m_settings.initialRoute; }
    void reportError(const QString &message) override;

private:
    void start(AppEntryFunction entry);
    void fail(const QString &message);

    EngineSettings m_settings;
    QVBoxLayout *m_layout = nullptr;
    QPointer<QWidget> m_root;
    QLabel *m_errorLabel = nullptr;
    QString m_error;
    QString m_reportedError;
    bool m_running = false;
};
