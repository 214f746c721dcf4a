/*
 * Archive entry record holding a title, its albums, and an album category that the JSON may leave
 * out.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

#include <simdjson.h>

#include "album.h"
#include "album_category.h"
#include "kesapp3_core_export.h"

// One entry of a programme's archive.
struct KESAPP3_CORE_EXPORT ArtistPast
{
    QString title;
    QList<Album> albums;
    std::optional<AlbumCategory> albumCategory;

    static ArtistPast fromJson(simdjson::dom::element el);

    bool operator==(const ArtistPast &) const = default;
};
