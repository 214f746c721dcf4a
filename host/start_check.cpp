// Start check for scripts that have no screen to look at: with
// LUMORA_EXIT_WHEN_SHOWN set to a widget's object name, Lumora ends with
// status 0 as soon as a visible widget of that name is in one of its
// windows. A start that fails still ends with its own non-zero status, and
// one that never gets there keeps running until the caller gives up.
//
// Soak runs (bench/soak.sh): with LUMORA_SOAK_ARTIST set to a programme's
// short name, Lumora opens that programme once the home screen shows and
// taps its first episode, so the programme's whole list becomes the play
// queue and plays on by itself for as long as the caller lets it run.

#include <QApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>
#include <limits>
#include <memory>

#include "navigation/navigator.h"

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

constexpr int kSoakPollMs = 200;
constexpr qint64 kSoakGiveUpMs = 180000;

// Through the message handler, so a soak log's time stamps cover it too.
void soakSay(const QString &text)
{
    qInfo().noquote() << "soak:" << text;
}

Navigator *findNavigator()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *navigator = window->findChild<Navigator *>())
            return navigator;
    }
    return nullptr;
}

// The episode row nearest the top of the page: the list's first episode
// while the list is scrolled to its start.
QWidget *firstEpisodeRow(QWidget *page)
{
    QWidget *first = nullptr;
    int firstY = std::numeric_limits<int>::max();
    for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("songItem"))) {
        if (!row->isVisible())
            continue;
        const int y = row->mapTo(page, QPoint(0, 0)).y();
        if (y < firstY) {
            first = row;
            firstY = y;
        }
    }
    return first;
}

void tapRow(QWidget *row)
{
    const QPointF centre = QRectF(row->rect()).center();
    const QPointF global = row->mapToGlobal(centre);
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &release);
}

void soak(const QString &shortName)
{
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(kSoakPollMs);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto opened = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, shortName, clock, opened] {
        if (clock->elapsed() > kSoakGiveUpMs) {
            poll->stop();
            soakSay(QStringLiteral("gave up: no episode of \"%1\" to start").arg(shortName));
            return;
        }
        Navigator *navigator = findNavigator();
        if (!navigator || navigator->isInTransition())
            return;
        if (opened->isNull()) {
            // The programme opens over the home screen, as a link to it would.
            if (!isShown(QStringLiteral("bottomNavHomePage")) || navigator->depth() != 1)
                return;
            navigator->pushNamed(
                QStringLiteral("/p?p=") + QString::fromLatin1(QUrl::toPercentEncoding(shortName)));
            *opened = navigator->currentPage();
            soakSay(QStringLiteral("opened \"%1\"").arg(shortName));
            return;
        }
        if (navigator->currentPage() != *opened)
            return;
        QWidget *row = firstEpisodeRow(*opened);
        if (!row)
            return;
        poll->stop();
        soakSay(QStringLiteral("playing \"%1\" from its first episode").arg(shortName));
        tapRow(row);
    });
    poll->start();
}

// Runs inside the application's constructor: the watch itself starts once
// the event loop runs, with the window already built.
void installStartCheck()
{
    const QString name = qEnvironmentVariable("LUMORA_EXIT_WHEN_SHOWN");
    if (!name.isEmpty())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [name] { watch(name); }, Qt::QueuedConnection);
    const QString soakArtist = qEnvironmentVariable("LUMORA_SOAK_ARTIST");
    if (!soakArtist.isEmpty())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [soakArtist] { soak(soakArtist); }, Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installStartCheck)
