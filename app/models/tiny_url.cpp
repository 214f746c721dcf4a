/*
 * Reads the optional "tinyUrl" string from one JSON object through the object reader.
 */
#include "tiny_url.h"

#include "json/json_reader.h"

TinyUrl TinyUrl::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    TinyUrl t;
    t.tinyUrl = r.optionalString("tinyUrl");
    return t;
}
