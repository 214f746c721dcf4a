/*
 * Reads a programme entry of a search answer. The element overload passes the work to
 * readRecord<Artist>, and the reader overload checks keys in order, where the first failure
 * throws.
 */
#include "artist.h"

#include "json/json_reader.h"
#include "read_record.h"

namespace kesapp_api {

Artist Artist::fromJson(simdjson::dom::element element)
{
    return readRecord<Artist>(element);
}

Artist Artist::fromJson(const json::ObjectReader &json)
{
    Artist artist;
    artist.id = json.requireInt("id");
    artist.name = json.requireString("name");
    artist.onWord = json.optionalString("onWord");
    artist.artMedium = json.requireString("artMedium");
    // artistCategoryId, stoped and past are read only to check their types. A malformed value
    // fails the entry, even though the value is dropped.
    json.requireInt("artistCategoryId");
    artist.shortName = json.requireString("shortName");
    artist.cbox = json.optionalString("cbox");
    json.optionalBool("stoped");
    json.optionalBool("past");
    return artist;
}

} // namespace kesapp_api
