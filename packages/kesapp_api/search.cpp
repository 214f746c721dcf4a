/*
 * Reads a search answer object into a Search. The element overload wraps the reader one through
 * readRecord, which keeps albums and artists and only checks both song lists.
 */
#include "search.h"

#include "json/json_reader.h"
#include "read_record.h"
#include "song.h"

namespace kesapp_api {

Search Search::fromJson(simdjson::dom::element element)
{
    return readRecord<Search>(element);
}

Search Search::fromJson(const json::ObjectReader &json)
{
    Search search;
    json.forEachObjectIn(
        "albums", [&](const json::ObjectReader &entry) { search.albums.append(Album::fromJson(entry)); });
    // The results are dropped, so a malformed song still fails the answer.
    json.forEachObjectIn("songs", [](const json::ObjectReader &entry) { Song::fromJson(entry); });
    json.forEachObjectIn("albumSongs", [](const json::ObjectReader &entry) { Song::fromJson(entry); });
    json.forEachObjectIn(
        "artists", [&](const json::ObjectReader &entry) { search.artists.append(Artist::fromJson(entry)); });
    return search;
}

} // namespace kesapp_api
