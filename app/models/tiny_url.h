#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

// The short-link service's answer.
struct KESAPP3_CORE_EXPORT TinyUrl
{
    // The short code; absent when the service gave none (absent or null key).
    std::optional<QString> tinyUrl;

    // Throws JsonFormatError when el is not an object or "tinyUrl" is neither
    // a string nor null.
    static TinyUrl fromJson(simdjson::dom::element el);

    bool operator==(const TinyUrl &) const = default;
};
