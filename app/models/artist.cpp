#include "artist.h"

#include "utils/json_reader.h"

Artist Artist::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    Artist a;
    a.id = r.requireInt("id");
    a.sort = r.requireInt("sort");
    a.name = r.requireString("name");
    a.artistCategoryId = r.optionalInt("artistCategoryId");
    a.oneword = r.requireString("oneword");
    a.shortName = r.requireString("shortName");
    a.artMedium = r.optionalString("artMedium");
    a.hidden = r.optionalBool("hidden");
    a.past = r.optionalBool("past");
    a.cbox = r.optionalString("cbox");
    return a;
}
