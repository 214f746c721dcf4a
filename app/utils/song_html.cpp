/*
 * Derives an episode's web page address from its html field, or from its audio file name and
 * flags. It opens only http or https addresses that have a host, through the URL launcher plug-in.
 */
#include "song_html.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

#include "plugin_registry.h"
#include "url_launcher.h"
#include "utils/path_resolution.h"

bool hasSongHtml(const Song &song)
{
    if (song.html && !song.html->isEmpty())
        return true;
    return song.hasArtistHtml.value_or(false);
}

QString getHtmlUrl(const Song &song, const CdnSettings &cdn)
{
    const QString base = QStringLiteral("https://") + cdn.html;
    if (song.html && !song.html->isEmpty())
        return base + QStringLiteral("/html/albums/") + *song.html;

    // With no slash, lastIndexOf gives -1, so the whole path is taken as the file name.
    QString name = song.path.mid(song.path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype ext = name.lastIndexOf(QLatin1String(".mp3"));
    if (ext >= 0)
        name.truncate(ext);

    // The digit test comes before the flags: no digits, no page.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(name);
    if (!match.hasMatch())
        return QString();
    const QString run = match.captured(0);
    // The prefix is everything before the last occurrence of the first digit run. For example,
    // abc007.mp3 gives prefix abc, run 007 and number 7, so its programme page is
    // /html/abc/abc7.html.
    const QString prefix = name.left(name.lastIndexOf(run));
    // Leading zeros are dropped; a run too long for a number keeps its digits.
    QString number = run;
    while (number.size() > 1 && number.front() == QLatin1Char('0'))
        number.remove(0, 1);

    if (song.hasArtistHtml.value_or(false))
        return base + QStringLiteral("/html/") + prefix + QLatin1Char('/') + prefix + number
            + QStringLiteral(".html");
    if (song.hasAlbumHtml.value_or(false)) {
        // An album page with no album id still gets the literal folder null.
        const QString album = song.albumId ? QString::number(*song.albumId) : QStringLiteral("null");
        return base + QStringLiteral("/html/albums/") + album + QLatin1Char('/') + QString::number(song.id)
            + QStringLiteral(".html");
    }
    return QString();
}

bool navigateHtmlView(const QObject *, const Song &song)
{
    return launchURL(encodeFullUri(getHtmlUrl(song)));
}

bool launchURL(const QString &address)
{
    const auto refuse = [&] {
        qDebug().noquote() << QStringLiteral("Could not launch ") + address;
        return false;
    };
    // The scheme is checked here, before the launcher sees the address: a
    // launcher may open more than web pages (mail, files, handlers).
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return refuse();

    UrlLauncher *launcher = PluginRegistry::instance().find<UrlLauncher>();
    // Each step can refuse the address: no plug-in, an address the launcher cannot handle, or a
    // failed launch all return false after the debug line.
    if (!launcher || !launcher->canLaunch(url) || !launcher->launch(url))
        return refuse();
    return true;
}
