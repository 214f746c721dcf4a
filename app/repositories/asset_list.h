#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

#include <simdjson.h>

#include "kesapp3_core_export.h"
#include "utils/parse_list.h"

// Parsing of the list assets. Every asset is parsed again per request (the
// Bible verse asset, some 10 MB, once per chapter shown), so the parser and
// its buffers are kept per thread instead of being allocated, touched and
// freed each time; and an asset from the bundle is parsed in place when it
// carries read-ahead room, without a copy.

namespace asset_list {

// The root of text parsed by this thread's parser; valid until the next call
// on the same thread. Throws JsonFormatError when text is not JSON.
KESAPP3_CORE_EXPORT simdjson::dom::element parseDocument(const QByteArray &text);

// An asset list: a JSON array whose elements are all objects, each parsed by
// fn in order; one bad element fails the whole list.
template <typename T, typename Fn> QList<T> parse(const QByteArray &text, Fn &&fn)
{
    return json::parseElements<T>(json::requireArrayRoot(parseDocument(text)), std::forward<Fn>(fn));
}

} // namespace asset_list
