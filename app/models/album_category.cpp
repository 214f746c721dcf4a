/*
 * Reads a category record in which id, name and image are required; "desc" is checked, then
 * dropped.
 */
#include "album_category.h"

#include "json/json_reader.h"

AlbumCategory AlbumCategory::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    AlbumCategory c;
    c.id = r.requireInt("id");
    c.name = r.requireString("name");
    (void)r.optionalStringView("desc");
    c.image = r.requireString("image");
    return c;
}
