/*
 * Reads a chapter row; Z_PK, Z_ENT, Z_OPT and the verse count must be integers, but only the two
 * ids are kept.
 */
#include "bible_chapter.h"

#include "json/json_reader.h"

BibleChapter BibleChapter::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    BibleChapter c;
    (void)r.requireInt("Z_PK");
    (void)r.requireInt("Z_ENT");
    (void)r.requireInt("Z_OPT");
    c.zbookid = r.requireInt("ZBOOKID");
    c.zchapterid = r.requireInt("ZCHAPTERID");
    (void)r.requireInt("ZVERSECOUNT");
    return c;
}
