/*
 * Converts a programme record from JSON, where id, sort, name, oneword and shortName are required,
 * or from the API's artist type, which sets sort to 0.
 */
#include "artist.h"

#include "kesapp_api/artist.h"
#include "json/json_reader.h"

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

Artist Artist::fromApiModel(const kesapp_api::Artist &artist)
{
    Artist a;
    a.id = artist.id;
    a.sort = 0;
    a.name = artist.name;
    // The API type spells this field onWord and may omit it, which leaves empty text.
    a.oneword = artist.onWord.value_or(QString());
    a.shortName = artist.shortName;
    a.artMedium = artist.artMedium;
    a.cbox = artist.cbox;
    return a;
}
