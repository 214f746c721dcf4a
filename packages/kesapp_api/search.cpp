#include "search.h"

#include "json_object_reader.h"
#include "song.h"

namespace kesapp_api {

Search Search::fromJson(simdjson::dom::element element)
{
    return fromJson(JsonObjectReader(element, std::string()));
}

Search Search::fromJson(const JsonObjectReader &json)
{
    Search search;
    json.forEachObjectIn(
        "albums", [&](const JsonObjectReader &entry) { search.albums.append(Album::fromJson(entry)); });
    json.forEachObjectIn("songs", [](const JsonObjectReader &entry) { Song::fromJson(entry); });
    json.forEachObjectIn("albumSongs", [](const JsonObjectReader &entry) { Song::fromJson(entry); });
    json.forEachObjectIn(
        "artists", [&](const JsonObjectReader &entry) { search.artists.append(Artist::fromJson(entry)); });
    return search;
}

} // namespace kesapp_api
