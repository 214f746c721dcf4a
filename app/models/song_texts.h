#pragma once

#include <QString>

#include <optional>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"

// What an episode is shown and handed on as: the episode rows, the queue,
// the player screen and the share sheet read their words here, so a row
// and the queue never disagree about an episode's name.
//
// The rows treat an empty field as missing (no bare dash, no blank line);
// the player screen shows a field as given, even when it is empty.
namespace SongTexts {

// "artistName-time"; a missing or empty part is left out with its dash
// ("artistName", "time", or "").
KESAPP3_CORE_EXPORT QString programmeAndDate(const Song &song);

// A programme's episode row: the title, or the programme and date when the
// episode has none. Its second line is programmeAndDate().
KESAPP3_CORE_EXPORT QString title(const Song &song);

// An album's episode row. A programme's episode reads as on the
// programme's row, two lines; any other as one line: its title, else its
// album title, else its album name.
KESAPP3_CORE_EXPORT QString albumRowTitle(const Song &song);
KESAPP3_CORE_EXPORT std::optional<QString> albumRowSubtitle(const Song &song);

// The queue list. A programme queue, or an entry of a programme in any
// queue, reads as a programme's episode row; other entries are one line,
// the player's title. The second line is empty for a one-line row.
KESAPP3_CORE_EXPORT QString queueTitle(const Song &song, bool programmeQueue);
KESAPP3_CORE_EXPORT QString queueSubtitle(const Song &song, bool programmeQueue);

// The player screen: the title, else the album title.
KESAPP3_CORE_EXPORT QString playerTitle(const Song &song);
// The speaker and date ("artistName-time", the speaker alone without a
// date), else the album name.
KESAPP3_CORE_EXPORT QString playerSubtitle(const Song &song);

// The saved file of a programme's episode: "artistName-time.mp3"; an
// episode with neither part is named after its title, then its id, so the
// file never is a bare ".mp3".
KESAPP3_CORE_EXPORT QString downloadFileName(const Song &song);
// Of an album's episode: the album title, else the row's title, else the
// id, trimmed, + ".mp3".
KESAPP3_CORE_EXPORT QString albumDownloadFileName(const Song &song);

// The first line, second line and picture of a share.
struct KESAPP3_CORE_EXPORT Share
{
    QString author;
    QString name;
    std::optional<QString> poster;

    bool operator==(const Share &) const = default;
};

// From a programme's episode row and the programme queue: the row's two
// lines; the episode's picture, else the programme cover when the
// programme has artwork, else none.
KESAPP3_CORE_EXPORT Share programmeRowShare(
    const Song &song, const Artist &artist, const CdnSettings &cdn = GlobalCdnConfig::settings());
// From an album's episode row: the title (else the album title) over the
// album title; the category's picture, none without a category.
KESAPP3_CORE_EXPORT Share albumRowShare(const Song &song, const std::optional<AlbumCategory> &category,
    const CdnSettings &cdn = GlobalCdnConfig::settings());
// From the player screen of a programme queue: the title, else the
// speaker, else "-" and the date; the speaker and date; the episode's
// picture, else the programme cover.
KESAPP3_CORE_EXPORT Share playerProgrammeShare(
    const Song &song, const Artist &artist, const CdnSettings &cdn = GlobalCdnConfig::settings());
// From the player screen of an album queue: the player's title over the
// album title; the album cover.
KESAPP3_CORE_EXPORT Share playerAlbumShare(const Song &song, const std::optional<AlbumCategory> &category,
    const CdnSettings &cdn = GlobalCdnConfig::settings());

// Covers on the image host: a programme's is its short name as a PNG; an
// album's is its category's picture, or the default cover without one.
KESAPP3_CORE_EXPORT QString programmeCoverUrl(
    const Artist &artist, const CdnSettings &cdn = GlobalCdnConfig::settings());
KESAPP3_CORE_EXPORT QString albumCoverUrl(
    const std::optional<AlbumCategory> &category, const CdnSettings &cdn = GlobalCdnConfig::settings());

} // namespace SongTexts
