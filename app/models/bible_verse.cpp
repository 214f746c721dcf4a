/*
 * Reads one verse record; book, chapter and verse are required texts, the English text may be
 * absent, and "_id" and "selected" are checked, not kept.
 */
#include "bible_verse.h"

#include "json/json_reader.h"

BibleVerse BibleVerse::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    BibleVerse v;
    (void)r.requireStringView("_id");
    v.con = r.requireString("con");
    v.conEsv = r.optionalString("conEsv");
    (void)r.optionalBool("selected");
    v.book = r.requireString("book");
    v.chapter = r.requireString("chapter");
    v.verse = r.requireString("verse");
    return v;
}
