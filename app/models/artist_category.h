/*
 * Programme category record: its id, display name, and a sort order and hidden flag that JSON may
 * omit.
 */
#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

struct KESAPP3_CORE_EXPORT ArtistCategory
{
    qint64 id = 0;
    std::optional<qint64> sort;
    std::optional<bool> hidden;
    QString name;

    static ArtistCategory fromJson(simdjson::dom::element el);

    bool operator==(const ArtistCategory &) const = default;
};
