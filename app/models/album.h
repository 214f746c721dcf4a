#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

namespace kesapp_api {
struct Album;
}

struct KESAPP3_CORE_EXPORT Album
{
    qint64 id = 0;
    QString name;
    std::optional<bool> hidden;
    std::optional<qint64> albumCategoryId;
    std::optional<qint64> artistId;
    std::optional<QString> artistName;
    std::optional<QString> shortName;
    std::optional<qint64> sort;
    qint64 songCount = 0;

    static Album fromJson(simdjson::dom::element el);
    // An album entry of a search answer; it names no category, no order and
    // no hidden flag, so those stay absent.
    static Album fromApiModel(const kesapp_api::Album &album);

    bool operator==(const Album &) const = default;
};
