/*
 * Checks each address against a short scheme allow-list before handing it to the opener; the
 * default opener is the desktop services call, and tests pass their own.
 */
#include "desktop_url_launcher.h"

#include <QDebug>
#include <QDesktopServices>

DesktopUrlLauncher::DesktopUrlLauncher(QObject *parent)
    : DesktopUrlLauncher(Opener(&QDesktopServices::openUrl), parent)
{ }

DesktopUrlLauncher::DesktopUrlLauncher(Opener opener, QObject *parent)
    : UrlLauncher(parent)
    , m_opener(std::move(opener))
{ }

bool DesktopUrlLauncher::canLaunch(const QUrl &url) const
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return true;
    return false;
}

bool DesktopUrlLauncher::launch(const QUrl &url)
{
    if (!canLaunch(url)) {
        qDebug().noquote() << "refused to open" << url.toString();
        return false;
    }
    // An empty opener counts as a failure instead of calling an empty function.
    return m_opener && m_opener(url);
}
