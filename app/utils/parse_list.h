#pragma once

#include <QByteArray>
#include <QList>

#include <string>
#include <utility>

#include <simdjson.h>

#include "json/json_reader.h"
#include "utils/path_resolution.h"

// Catalogue lists are JSON arrays of record objects. One bad element fails
// the whole list: a half-read catalogue would show a list that silently
// lacks entries. Errors name the element, e.g.
// element 12: key "id": expected integer, got string.

namespace json {

// The root of a list file; throws JsonFormatError when it is not an array.
inline simdjson::dom::array requireArrayRoot(simdjson::dom::element root)
{
    simdjson::dom::array array;
    if (root.get_array().get(array) != simdjson::SUCCESS)
        throw JsonFormatError("expected an array, got " + typeName(root.type()));
    return array;
}

// Parses every element with fn (element -> T), keeping the order. Each
// element must be an object. The failure keeps its type (JsonFormatError or
// PathResolutionError) and gains the element's index.
template <typename T, typename Fn> QList<T> parseElements(simdjson::dom::array array, Fn &&fn)
{
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    std::size_t index = 0;
    for (simdjson::dom::element el : array) {
        try {
            if (el.type() != simdjson::dom::element_type::OBJECT)
                throw JsonFormatError("expected object, got " + typeName(el.type()));
            out.append(fn(el));
        } catch (const JsonFormatError &e) {
            throw JsonFormatError("element " + std::to_string(index) + ": " + e.what());
        } catch (const PathResolutionError &e) {
            throw PathResolutionError("element " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    return out;
}

// A whole list file: JSON text -> QList<T>.
template <typename T, typename Fn> QList<T> parseList(const QByteArray &text, Fn &&fn)
{
    const auto doc = Document::parse(text);
    return parseElements<T>(requireArrayRoot(doc->root()), std::forward<Fn>(fn));
}

// The same with the record's own fromJson (default settings for Song).
template <typename T> QList<T> parseList(const QByteArray &text)
{
    return parseList<T>(text, [](simdjson::dom::element el) { return T::fromJson(el); });
}

} // namespace json
