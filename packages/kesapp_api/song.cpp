/*
 * Checks one song object field by field and returns an empty Song. The element overload turns the
 * reader's JsonFormatError into a JsonDeserializationException through readRecord.
 */
#include "song.h"

#include "json/json_reader.h"
#include "read_record.h"

namespace kesapp_api {

Song Song::fromJson(simdjson::dom::element element)
{
    return readRecord<Song>(element);
}

Song Song::fromJson(const json::ObjectReader &json)
{
    // Each read only checks its field and the value is discarded. The first failing field ends the
    // read, and "size" has to be a string.
    json.requireInt("id");
    json.optionalString("time");
    json.requireString("path");
    json.optionalString("artistName");
    json.optionalString("albumName");
    json.optionalString("title");
    json.optionalString("artistShortName");
    json.optionalInt("artistId");
    json.requireString("size");
    json.optionalInt("duration");
    json.requireBool("hasArtistPdf");
    json.requireBool("hasArtistHtml");
    json.requireBool("hasAlbumPdf");
    json.requireBool("hasAlbumHtml");
    return Song {};
}

} // namespace kesapp_api
