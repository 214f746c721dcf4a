/*
 * Both openers return whether the page opened. On failure they show the failed toast over the
 * given widget, or nothing when that widget is null.
 */
#include "web_page_opener.h"

#include <QWidget>

#include "utils/song_html.h"
#include "widgets/toast.h"

const QString WebPageOpener::failedText = QStringLiteral("无法打开网页");

namespace {
bool told(QWidget *from, bool opened)
{
    if (!opened && from)
        Toast::show(from, WebPageOpener::failedText);
    return opened;
}
} // namespace

bool WebPageOpener::openSongPage(QWidget *from, const Song &song)
{
    return told(from, navigateHtmlView(from, song));
}

bool WebPageOpener::openAddress(QWidget *from, const QString &address)
{
    return told(from, launchURL(address));
}
