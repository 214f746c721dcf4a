#pragma once

#include <simdjson.h>

namespace kesapp_api {

class JsonObjectReader;

// An episode entry of a search answer. Nothing of it is shown, so nothing is
// kept; its form is still checked, and a malformed entry fails the answer.
struct Song
{
    // Throws JsonDeserializationException when the object does not have the
    // episode form.
    static Song fromJson(simdjson::dom::element element);
    static Song fromJson(const JsonObjectReader &json);

    bool operator==(const Song &) const = default;
};

} // namespace kesapp_api
