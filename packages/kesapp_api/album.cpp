#include "album.h"

#include "json/json_reader.h"
#include "read_record.h"

namespace kesapp_api {

Album Album::fromJson(simdjson::dom::element element)
{
    return readRecord<Album>(element);
}

Album Album::fromJson(const json::ObjectReader &json)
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
