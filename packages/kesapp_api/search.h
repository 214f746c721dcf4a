#pragma once

#include <QList>

#include <simdjson.h>

#include "album.h"
#include "artist.h"

namespace json {
class ObjectReader;
}

namespace kesapp_api {

// One search answer: albums and programmes in the order the service gave
// them. Both lists are always there, possibly empty.
struct Search
{
    QList<Album> albums;
    QList<Artist> artists;

    // Throws JsonDeserializationException when the value is not an object of
    // the answer's form (episode lists included, though they are not kept).
    static Search fromJson(simdjson::dom::element element);
    // The same from a reader, throwing JsonFormatError.
    static Search fromJson(const json::ObjectReader &json);

    bool operator==(const Search &) const = default;
};

} // namespace kesapp_api
