#pragma once

#include <QString>

#include "models/song.h"

class QWidget;

// Opens web pages in the system's browser for a screen, and tells the user
// when nothing opened (no browser, or an address that may not be opened)
// with a toast over the screen's window.
class WebPageOpener
{
public:
    static const QString failedText;

    // The episode's own web page.
    static bool openSongPage(QWidget *from, const Song &song);
    // An address from the catalogue (a programme's contact page).
    static bool openAddress(QWidget *from, const QString &address);
};
