#pragma once

#include <QString>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"
#include "models/song.h"

class QObject;

// An episode's web page: the action is offered when the episode names its
// own page or its programme keeps pages. The album flag alone does not
// offer it.
KESAPP3_CORE_EXPORT bool hasSongHtml(const Song &song);

// The address of an episode's web page on the page host, or "" when it has
// none: its own page when `html` names one, otherwise a programme page or an
// album page derived from the audio file name and the episode's flags.
KESAPP3_CORE_EXPORT QString getHtmlUrl(
    const Song &song, const CdnSettings &cdn = GlobalCdnConfig::settings());

// Opens the episode's web page in the browser, the address percent-encoded
// as a whole (Chinese page names, spaces). The context is the screen that
// asks; the browser needs nothing of it. False when nothing was opened.
KESAPP3_CORE_EXPORT bool navigateHtmlView(const QObject *context, const Song &song);

// Opens an address in the system's browser through the URL launcher
// plug-in. Only http and https addresses with a host are ever handed on:
// addresses come from catalogue data, which must not choose what the
// desktop launches. A refusal or a failure is a debug line only
// ("Could not launch " + address); the result says whether it opened.
KESAPP3_CORE_EXPORT bool launchURL(const QString &address);
