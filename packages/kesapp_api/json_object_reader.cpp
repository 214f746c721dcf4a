/*
 * Strictly reads one JSON object, keeping a place name for error messages. The typed accessors
 * look up keys through present (absent or null gives nothing) or required (both fail), then check
 * the exact element type and convert it. fail prefixes every message with the place. place names
 * array elements, so nested readers created by forEachObjectIn report paths such as albums[2].
 */
#include "json_object_reader.h"

#include "exceptions.h"

namespace kesapp_api {

namespace {
QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

// A non-object fails at once, for example "albums[2]: expected object, got string". With an empty
// where there is no prefix.
JsonObjectReader::JsonObjectReader(simdjson::dom::element element, std::string where)
    : m_where(std::move(where))
{
    if (element.get_object().get(m_object) != simdjson::SUCCESS) {
        const std::string prefix = m_where.empty() ? std::string() : m_where + ": ";
        throw JsonDeserializationException(prefix + "expected object, got " + typeName(element.type()));
    }
}

// simdjson gives UINT64 only for whole numbers above the signed 64-bit range, hence "out of
// range". DOUBLE covers forms like 3.0 or 1e3. The final return covers values outside the
// enumeration.
std::string JsonObjectReader::typeName(simdjson::dom::element_type type)
{
    using T = simdjson::dom::element_type;
    switch (type) {
    case T::ARRAY:
        return "array";
    case T::OBJECT:
        return "object";
    case T::INT64:
        return "integer";
    case T::UINT64:
        return "integer out of range";
    case T::DOUBLE:
        return "number with fraction or exponent";
    case T::STRING:
        return "string";
    case T::BOOL:
        return "boolean";
    case T::NULL_VALUE:
        return "null";
    }
    return "unknown";
}

// At the root there is no prefix, for example: key "id": missing.
void JsonObjectReader::fail(std::string_view key, const std::string &what) const
{
    const std::string prefix = m_where.empty() ? std::string() : m_where + ": ";
    throw JsonDeserializationException(prefix + "key \"" + std::string(key) + "\": " + what);
}

// For key "albums" and index 2 this gives "albums[2]" at the root, and "search.albums[2]" when
// where is "search".
std::string JsonObjectReader::place(std::string_view key, std::size_t index) const
{
    const std::string prefix = m_where.empty() ? std::string() : m_where + ".";
    return prefix + std::string(key) + "[" + std::to_string(index) + "]";
}

// An explicit null counts as absent here, so optional accessors return nullopt for it instead of
// failing.
std::optional<simdjson::dom::element> JsonObjectReader::present(std::string_view key) const
{
    simdjson::dom::element element;
    if (m_object.at_key(key).get(element) != simdjson::SUCCESS || element.is_null())
        return std::nullopt;
    return element;
}

// A missing key and a null value get separate messages.
simdjson::dom::element JsonObjectReader::required(std::string_view key) const
{
    simdjson::dom::element element;
    if (m_object.at_key(key).get(element) != simdjson::SUCCESS)
        fail(key, "missing");
    if (element.is_null())
        fail(key, "is null");
    return element;
}

namespace {
// Wrong types are reported with the caller's place; these only check.
bool isInt(simdjson::dom::element e)
{
    // Only INT64 passes, so both 3.0 and 18446744073709551615 fail as integers.
    return e.type() == simdjson::dom::element_type::INT64;
}
} // namespace

qint64 JsonObjectReader::requireInt(std::string_view key) const
{
    const simdjson::dom::element e = required(key);
    if (!isInt(e))
        fail(key, "expected integer, got " + typeName(e.type()));
    // value_unsafe is used only after the type check has confirmed INT64.
    return e.get_int64().value_unsafe();
}

std::optional<qint64> JsonObjectReader::optionalInt(std::string_view key) const
{
    const auto e = present(key);
    if (!e)
        return std::nullopt;
    if (!isInt(*e))
        fail(key, "expected integer, got " + typeName(e->type()));
    return e->get_int64().value_unsafe();
}

QString JsonObjectReader::requireString(std::string_view key) const
{
    const simdjson::dom::element e = required(key);
    std::string_view s;
    // There is no coercion: a number or boolean fails here rather than being turned into text.
    if (e.get_string().get(s) != simdjson::SUCCESS)
        fail(key, "expected string, got " + typeName(e.type()));
    return toQString(s);
}

std::optional<QString> JsonObjectReader::optionalString(std::string_view key) const
{
    const auto e = present(key);
    if (!e)
        return std::nullopt;
    std::string_view s;
    if (e->get_string().get(s) != simdjson::SUCCESS)
        fail(key, "expected string, got " + typeName(e->type()));
    return toQString(s);
}

bool JsonObjectReader::requireBool(std::string_view key) const
{
    const simdjson::dom::element e = required(key);
    bool b = false;
    if (e.get_bool().get(b) != simdjson::SUCCESS)
        fail(key, "expected boolean, got " + typeName(e.type()));
    return b;
}

std::optional<bool> JsonObjectReader::optionalBool(std::string_view key) const
{
    const auto e = present(key);
    if (!e)
        return std::nullopt;
    bool b = false;
    if (e->get_bool().get(b) != simdjson::SUCCESS)
        fail(key, "expected boolean, got " + typeName(e->type()));
    return b;
}

std::optional<simdjson::dom::array> JsonObjectReader::optionalArray(std::string_view key) const
{
    const auto e = present(key);
    if (!e)
        return std::nullopt;
    // Only the array type is checked here. forEachObjectIn rejects non-object elements when it
    // builds each element's reader.
    simdjson::dom::array array;
    if (e->get_array().get(array) != simdjson::SUCCESS)
        fail(key, "expected array, got " + typeName(e->type()));
    return array;
}

} // namespace kesapp_api
