#pragma once

#include <QString>

#include <optional>

#include "config/global_cdn_config.h"
#include "models/album_category.h"
#include "models/artist.h"

class SongModel;

// Cover addresses of the play queue, all on the image host.

// An album's cover: its category's image, or the default cover when the
// queue has no category.
QString albumCoverUrl(
    const std::optional<AlbumCategory> &category, const CdnSettings &cdn = GlobalCdnConfig::settings());
// A programme's cover: its short name as a PNG.
QString programmeCoverUrl(const Artist &artist, const CdnSettings &cdn = GlobalCdnConfig::settings());
// The record's cover, read afresh from the queue: a queue without a
// programme (album, Bible chapter, play route) shows the album cover; a
// programme queue shows the current episode's square picture, or else the
// programme cover.
QString recordCoverUrl(const SongModel &model, const CdnSettings &cdn = GlobalCdnConfig::settings());

// Records whose tags are equal fly from one frame to the other when the
// player screen opens and closes: the programme's name, else the album's
// name, else "none".
QString recordHeroTag(const SongModel &model);
