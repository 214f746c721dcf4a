#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

namespace kesapp_api {
struct Artist;
}

// A radio programme, speaker or series.
struct KESAPP3_CORE_EXPORT Artist
{
    qint64 id = 0;
    qint64 sort = 0;
    std::optional<qint64> artistCategoryId;
    QString name;
    QString oneword;
    QString shortName;
    std::optional<QString> artMedium;
    std::optional<bool> hidden;
    std::optional<bool> past;
    std::optional<QString> cbox;

    static Artist fromJson(simdjson::dom::element el);
    // A programme entry of a search answer: no description becomes "", the
    // order is 0; category, hidden and archive flags stay absent.
    static Artist fromApiModel(const kesapp_api::Artist &artist);

    bool operator==(const Artist &) const = default;
};
