// Start check for scripts that have no screen to look at: with
// LUMORA_EXIT_WHEN_SHOWN set to a widget's object name, Lumora ends with
// status 0 as soon as a visible widget of that name is in one of its
// windows. A start that fails still ends with its own non-zero status, and
// one that never gets there keeps running until the caller gives up.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr int kPollMs = 50;

bool isShown(const QString &name)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        QWidget *found = window->objectName() == name ? window : window->findChild<QWidget *>(name);
        if (found && found->isVisible())
            return true;
    }
    return false;
}

void watch(const QString &name)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(kPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name] {
        if (!isShown(name))
            return;
        poll->stop();
        std::fprintf(stderr, "Lumora: %s is shown\n", qPrintable(name));
        std::fflush(stderr);
        QCoreApplication::exit(0);
    });
    poll->start();
}

// Runs inside the application's constructor: the watch itself starts once
// the event loop runs, with the window already built.
void installStartCheck()
{
    const QString name = qEnvironmentVariable("LUMORA_EXIT_WHEN_SHOWN");
    if (name.isEmpty())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [name] { watch(name); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installStartCheck)
