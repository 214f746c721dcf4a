/*
 * Hosts App in this widget. Each constructor builds a margin-free layout and gets an entry, either
 * by loading the library or as given, then start() runs it with this object as EngineHost, through
 * which App sets its root and reports errors. Every failure goes through fail(), which logs to
 * stderr, drops any root and shows the message.
 */
#include "engine_view_controller.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cstdio>
#include <exception>

#include "app_library.h"
#include "plugin_registry.h"

EngineViewController::EngineViewController(QWidget *parent)
    : EngineViewController(EngineSettings {}, parent)
{ }

EngineViewController::EngineViewController(const EngineSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    // An explicit libraryPath skips both the environment override and the default lookup.
    const QString path
        = m_settings.libraryPath.isEmpty() ? AppLibrary::resolvePath() : m_settings.libraryPath;
    const AppLibrary::LoadResult loaded = AppLibrary::load(path);
    if (!loaded.entry) {
        fail(loaded.error);
        return;
    }
    start(loaded.entry);
}

EngineViewController::EngineViewController(
    AppEntryFunction entry, const EngineSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (!entry) {
        fail(QStringLiteral("no entry point given"));
        return;
    }
    start(entry);
}

EngineViewController::~EngineViewController()
{
    // App's root goes first, while everything it may touch on the way out
    // (this view, the registry) still exists.
    delete m_root;
}

void EngineViewController::start(AppEntryFunction entry)
{
    int status = 0;
    try {
        // The entry may call setRootWidget() and reportError() on this object before it returns.
        // Exceptions are caught, so a throwing entry cannot end the process.
        status = entry(this);
    } catch (const std::exception &e) {
        fail(QStringLiteral("App's entry failed: %1").arg(QString::fromUtf8(e.what())));
        return;
    } catch (...) {
        fail(QStringLiteral("App's entry failed with an unknown error"));
        return;
    }
    if (status != 0) {
        // For example, status 2 with the reported text "no route" gives "App's entry returned 2:
        // no route".
        const QString why = m_reportedError.isEmpty() ? QString() : QStringLiteral(": ") + m_reportedError;
        fail(QStringLiteral("App's entry returned %1%2").arg(status).arg(why));
        return;
    }
    // A zero status alone is not success: without a root, exitCode() stays 1.
    if (!m_root) {
        fail(QStringLiteral("App's entry returned without a root widget"));
        return;
    }
    m_running = true;
}

void EngineViewController::fail(const QString &message)
{
    m_running = false;
    m_error = QStringLiteral("Lumora cannot start App: ") + message;
    std::fprintf(stderr, "%s\n", qPrintable(m_error));
    std::fflush(stderr);

    // Whatever half-built root the entry left behind is not shown.
    delete m_root;
    // The label is built on the first failure only, and later failures replace its text.
    if (!m_errorLabel) {
        m_errorLabel = new QLabel(this);
        m_errorLabel->setObjectName(QStringLiteral("engineError"));
        m_errorLabel->setAlignment(Qt::AlignCenter);
        m_errorLabel->setWordWrap(true);
        m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_errorLabel->setMargin(24);
        m_layout->addWidget(m_errorLabel);
    }
    m_errorLabel->setText(m_error);
}

QWidget *EngineViewController::view() const
{
    return const_cast<EngineViewController *>(this);
}

void EngineViewController::setRootWidget(QWidget *root)
{
    // Setting the same root again changes nothing. Otherwise the old root is deleted, and a
    // QPointer already cleared makes that delete do nothing.
    if (m_root == root)
        return;
    delete m_root;
    m_root = root;
    if (root)
        m_layout->addWidget(root);
}

PluginRegistry &EngineViewController::pluginRegistry() const
{
    return PluginRegistry::instance();
}

void EngineViewController::reportError(const QString &message)
{
    m_reportedError = message;
}
