#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"
#include "utils/path_resolution.h"

// One audio episode. `path` is the resolved audio address, never the stored one.
struct KESAPP3_CORE_EXPORT Song
{
    std::optional<QString> time;
    std::optional<QString> title;
    std::optional<qint64> artistId;
    std::optional<QString> artistName;
    std::optional<qint64> albumId;
    std::optional<QString> albumName;
    std::optional<QString> albumtitle;
    QString path;
    std::optional<QString> textContent;
    qint64 id = 0;
    std::optional<qint64> chapterId;
    std::optional<qint64> bookId;
    std::optional<QString> wx;
    std::optional<QString> html;
    std::optional<QString> avatarSq;
    std::optional<bool> hasArtistHtml;
    std::optional<bool> hasAlbumHtml;

    // Throw JsonFormatError (or PathResolutionError) on a record that breaks
    // its form. Addresses resolve against the given settings; `now` fixes the
    // moment daily episodes are aged against (default: the current time).
    static Song fromJson(simdjson::dom::element el, const CdnSettings &cdn = GlobalCdnConfig::settings(),
        const ResolveNow &now = std::nullopt);
    // The official episode feed: "url" goes through the host mapping only.
    static Song fromJsonKESOfficial(simdjson::dom::element el,
        const CdnSettings &cdn = GlobalCdnConfig::settings(), const ResolveNow &now = std::nullopt);

    bool operator==(const Song &) const = default;
};
