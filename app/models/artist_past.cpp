/*
 * Parses one archive entry: each element of the required "albums" array becomes an Album, and an
 * optional "albumCategory" object becomes an AlbumCategory. Nested format errors are rethrown with
 * their key in front, e.g. key "albums": followed by the inner message.
 */
#include "artist_past.h"

#include "json/json_reader.h"
#include "utils/parse_list.h"

#include <string>

ArtistPast ArtistPast::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    ArtistPast p;
    const simdjson::dom::array albums = r.requireArray("albums");
    try {
        p.albums
            = json::parseElements<Album>(albums, [](simdjson::dom::element a) { return Album::fromJson(a); });
    } catch (const JsonFormatError &e) {
        throw JsonFormatError(std::string("key \"albums\": ") + e.what());
    }
    if (r.optionalObject("albumCategory")) {
        // This lookup runs only after optionalObject has reported the key present as an object.
        const simdjson::dom::element category = r.object().at_key("albumCategory").value_unsafe();
        try {
            p.albumCategory = AlbumCategory::fromJson(category);
        } catch (const JsonFormatError &e) {
            throw JsonFormatError(std::string("key \"albumCategory\": ") + e.what());
        }
    }
    (void)r.requireInt("id");
    p.title = r.requireString("title");
    return p;
}
