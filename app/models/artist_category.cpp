/*
 * Reads a category record in which only id and name are required; sort and hidden may be missing.
 */
#include "artist_category.h"

#include "json/json_reader.h"

ArtistCategory ArtistCategory::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    ArtistCategory c;
    c.id = r.requireInt("id");
    c.sort = r.optionalInt("sort");
    c.name = r.requireString("name");
    c.hidden = r.optionalBool("hidden");
    return c;
}
