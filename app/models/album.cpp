/*
 * Builds the app's Album from a raw JSON record or from the API's album type. The JSON record
 * needs id, name and songCount, and "pdf" and "stared" are checked but not kept; the API path
 * copies six fields.
 */
#include "album.h"

#include "kesapp_api/album.h"
#include "json/json_reader.h"

Album Album::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    Album a;
    a.albumCategoryId = r.optionalInt("albumCategoryId");
    a.artistId = r.optionalInt("artistId");
    a.artistName = r.optionalString("artistName");
    a.shortName = r.optionalString("shortName");
    // A missing or mistyped id or name rejects the whole record.
    a.id = r.requireInt("id");
    a.name = r.requireString("name");
    (void)r.optionalStringView("pdf");
    (void)r.optionalBool("stared");
    a.hidden = r.optionalBool("hidden");
    a.sort = r.optionalInt("sort");
    a.songCount = r.requireInt("songCount");
    return a;
}

Album Album::fromApiModel(const kesapp_api::Album &album)
{
    Album a;
    a.id = album.id;
    a.name = album.name;
    a.shortName = album.shortName;
    a.artistId = album.artistId;
    a.artistName = album.artistName;
    a.songCount = album.songCount;
    return a;
}
