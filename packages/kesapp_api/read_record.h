#pragma once

#include <simdjson.h>

#include "exceptions.h"
#include "json/json_reader.h"

namespace kesapp_api {

// A search record read from one object. The search client's callers fold
// its failures together, so a record without its form is a
// JsonDeserializationException carrying the reader's where and why.
template <typename Record> Record readRecord(simdjson::dom::element element)
{
    try {
        return Record::fromJson(json::ObjectReader(element));
    } catch (const JsonFormatError &e) {
        throw JsonDeserializationException(e.what());
    }
}

} // namespace kesapp_api
