#include "album.h"

#include "json_object_reader.h"

namespace kesapp_api {

Album Album::fromJson(simdjson::dom::element element)
{
    return fromJson(JsonObjectReader(element, std::string()));
}

Album Album::fromJson(const JsonObjectReader &json)
{
    // Read in the answer's key order; the keys not kept are still checked,
    // so a malformed entry fails the whole answer.
    Album album;
    album.id = json.requireInt("id");
    album.name = json.requireString("name");
    json.optionalString("oneWord");
    json.optionalString("description");
    album.shortName = json.optionalString("shortName");
    album.artistId = json.optionalInt("artistId");
    album.artistName = json.optionalString("artistName");
    json.optionalString("img");
    album.songCount = json.requireInt("songCount");
    json.optionalString("pdf");
    return album;
}

} // namespace kesapp_api
