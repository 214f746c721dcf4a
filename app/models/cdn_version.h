#pragma once

#include <optional>

#include <QtGlobal>

#include <simdjson.h>

#include "kesapp3_core_export.h"

// The remote version file: a number that changes whenever the host
// configuration does.
struct KESAPP3_CORE_EXPORT CdnVersion
{
    std::optional<qint64> cdnVersion;

    // Throws JsonFormatError unless el is an object whose "cdnVersion" is
    // an integer, null or missing.
    static CdnVersion fromJson(simdjson::dom::element el);

    bool operator==(const CdnVersion &) const = default;
};
