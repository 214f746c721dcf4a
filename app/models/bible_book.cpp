/*
 * Reads a book record keyed by "_id"; the English name and chapter count must be present but are
 * not kept.
 */
#include "bible_book.h"

#include "json/json_reader.h"

BibleBook BibleBook::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    BibleBook b;
    b.id = r.requireInt("_id");
    b.name = r.requireString("name");
    b.abbr = r.requireString("abbr");
    (void)r.requireStringView("nameEn");
    (void)r.requireInt("bookChapterCount");
    return b;
}
