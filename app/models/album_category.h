#pragma once

#include <QString>

#include <simdjson.h>

#include "kesapp3_core_export.h"

struct KESAPP3_CORE_EXPORT AlbumCategory
{
    qint64 id = 0;
    QString name;
    QString image; // cover image path on the image host

    static AlbumCategory fromJson(simdjson::dom::element el);

    bool operator==(const AlbumCategory &) const = default;
};
