#pragma once

#include <simdjson.h>

namespace json {
class ObjectReader;
}

namespace kesapp_api {

// An episode entry of a search answer. Nothing of it is shown, so nothing is
// kept; its form is still checked, and a malformed entry fails the answer.
struct Song
{
    // Throws JsonDeserializationException when the object does not have the
    // episode form.
    static Song fromJson(simdjson::dom::element element);
    // The same from a reader, throwing JsonFormatError.
    static Song fromJson(const json::ObjectReader &json);

    bool operator==(const Song &) const = default;
};

} // namespace kesapp_api
