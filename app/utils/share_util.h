#pragma once

#include <QRect>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"
#include "models/song.h"
#include "utils/path_resolution.h"

// Shares go the same way: build the address of a web page that presents the
// shared thing, ask the short-link service for a code, hand a text ending in
// the short link to the share sheet. The address steps are plain functions
// so they can be checked without windows or network.

// Subject (and first line) of the app share.
KESAPP3_CORE_EXPORT QString shareAppSubject();

// Where the share sheet is anchored: from the window's top-left corner, its
// full width and half its height.
KESAPP3_CORE_EXPORT QRect shareAnchorRect(const QRect &windowGeometry);

// "https://" + shareAudioUrl + "/share/share.html"
KESAPP3_CORE_EXPORT QString shareAppPageUrl(const CdnSettings &cdn = GlobalCdnConfig::settings());

// The link a share text carries: the short link for a code, the page address
// itself when the service gave no code (putting a whole address behind the
// short-link host would make a dead link).
KESAPP3_CORE_EXPORT QString shareLink(const std::optional<QString> &code, const QString &pageAddress,
    const CdnSettings &cdn = GlobalCdnConfig::settings());

KESAPP3_CORE_EXPORT QString shareAppText(const QString &link);
// author + "\n" + name + "\n\n" + link; an absent author is empty text.
KESAPP3_CORE_EXPORT QString shareSongText(
    const std::optional<QString> &author, const QString &name, const QString &link);

// An episode's audio address as the share page wants it: addresses under
// the broadcaster's old audio prefix are moved onto the daily bucket and
// then onto the configured daily hosts. Other addresses, and file names too
// short to hold a code and a date, stay as they are.
KESAPP3_CORE_EXPORT QString shareAudioSrc(const QString &src,
    const CdnSettings &cdn = GlobalCdnConfig::settings(), const ResolveNow &now = std::nullopt);

// The "src" parameter: the rewritten audio address, or the episode's WeChat
// voice id with every "=" spelled "dengyu" (the page cannot take "=" there).
KESAPP3_CORE_EXPORT QString shareEpisodeSrc(const std::optional<QString> &src,
    const std::optional<Song> &song, const CdnSettings &cdn = GlobalCdnConfig::settings(),
    const ResolveNow &now = std::nullopt);

// The episode share page with its parameters in the order the page reads
// them: name, author, poster, src, and id when an episode is given. Absent
// poster or src give empty parameters.
KESAPP3_CORE_EXPORT QString shareSongPageUrl(const QString &name, const std::optional<QString> &author,
    const std::optional<QString> &poster, const std::optional<QString> &src, const std::optional<Song> &song,
    const CdnSettings &cdn = GlobalCdnConfig::settings(), const ResolveNow &now = std::nullopt);

// Shares the app. A failing short-link request shares the page address.
// Never throws; failures go to the debug log.
KESAPP3_CORE_EXPORT QCoro::Task<> shareAppTinyUrl(QRect anchor);

// Shares one page. A failing short-link request shares the page address.
// Never throws; failures go to the debug log.
KESAPP3_CORE_EXPORT QCoro::Task<> shareSongTinyUrl(
    QRect anchor, std::optional<QString> author, QString name, QString pageAddress);
