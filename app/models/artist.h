#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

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

    bool operator==(const Artist &) const = default;
};
