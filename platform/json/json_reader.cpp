/*
 * Turns JSON text into a Document and reads its objects key by key, with exact type checks that
 * throw JsonFormatError. Each thread reuses one parser across Documents. Readers, and the elements
 * and string views they return, point into that parser's storage, so the Document must outlive
 * them. An ObjectReader given a KeySet walks its object once: it keeps the first value of each
 * listed key in a slot and marks it in a bit mask, so later lookups of listed keys read the slot
 * instead of searching. Every typed accessor goes through value() or required(), then checks the
 * element's type.
 */
#include "json_reader.h"

#include <memory>
#include <utility>

JsonFormatError::JsonFormatError(const std::string &what)
    : std::runtime_error(what)
    , m_why(what)
{
}

// An empty where gives the bare why as the message, so an error not yet placed has no leading
// colon.
JsonFormatError::JsonFormatError(std::string where, std::string why)
    : std::runtime_error(where.empty() ? why : where + ": " + why)
    , m_where(std::move(where))
    , m_why(std::move(why))
{
}

// Out of line: anchors the type in this library, so a catch in another
// library matches it.
JsonFormatError::~JsonFormatError() = default;

JsonFormatError JsonFormatError::within(const std::string &step) const
{
    // For example, fail() gives where "" and why `key "id": expected integer, got string`.
    // within("albums[2]") then gives where "albums[2]" and the message `albums[2]: key "id": ...`;
    // a further within("list[0]") gives "list[0].albums[2]".
    return JsonFormatError(m_where.empty() ? step : step + "." + m_where, m_why);
}

namespace json {

std::unique_ptr<Document> Document::parse(const QByteArray &text)
{
    return parse(std::string_view(text.constData(), std::size_t(text.size())));
}

namespace {

// A parser's buffers are sized to the largest text it has read; making them
// anew for every list costs a page fault per page (a list of 10,000
// episodes needs some 10 MB). So each thread keeps one parser back for its
// next document, unless it grew past this.
constexpr std::size_t kKeptParserCapacity = 16 * 1024 * 1024;
// Empty while a Document of this thread holds the parser.
thread_local std::unique_ptr<simdjson::dom::parser> t_spareParser;

} // namespace

// Takes the thread's spare parser if there is one, which empties the slot; otherwise it makes a
// new one.
Document::Document()
    : m_parser(t_spareParser ? std::move(t_spareParser) : std::make_unique<simdjson::dom::parser>())
{
}

Document::~Document()
{
    // The parser goes back only into an empty slot and only if it stayed within
    // kKeptParserCapacity; otherwise it is freed here. With two Documents alive, the first one
    // destroyed refills the slot.
    if (!t_spareParser && m_parser->capacity() <= kKeptParserCapacity)
        t_spareParser = std::move(m_parser);
}

std::unique_ptr<Document> Document::parse(std::string_view text)
{
    auto doc = std::make_unique<Document>();
    // parse() copies into its own padded buffer, so text need not be padded.
    auto error = doc->m_parser->parse(text.data(), text.size(), true).get(doc->m_root);
    // Throwing destroys doc, so its parser still returns to the spare slot when it qualifies.
    if (error)
        throw JsonFormatError(std::string("not valid JSON: ") + simdjson::error_message(error));
    return doc;
}

// Names a type for error messages; UINT64 holds integers too large for a signed 64-bit value,
// which asInt refuses.
std::string typeName(simdjson::dom::element_type t)
{
    using T = simdjson::dom::element_type;
    switch (t) {
    case T::ARRAY: return "array";
    case T::OBJECT: return "object";
    case T::INT64: return "integer";
    case T::UINT64: return "integer out of range";
    case T::DOUBLE: return "number with fraction or exponent";
    case T::STRING: return "string";
    case T::BOOL: return "boolean";
    case T::NULL_VALUE: return "null";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

ObjectReader::ObjectReader(simdjson::dom::element el)
{
    // Without a KeySet, m_keys stays null and every lookup searches the object's members.
    if (el.get_object().get(m_object) != simdjson::SUCCESS)
        throw JsonFormatError("expected object, got " + typeName(el.type()));
}

KeySet::KeySet(std::initializer_list<std::string_view> keys)
    : m_keys(keys)
{
    // The limit matches the 32 bits of m_found and the 32 slots of a reader.
    if (m_keys.size() > std::size_t(kMaxKeys))
        throw std::logic_error("KeySet: too many keys");
    for (int i = 0; i < int(m_keys.size()); ++i) {
        const std::size_t n = m_keys[i].size();
        // Keys are bucketed by length, and all keys of 32 or more characters share the last
        // bucket. For example, "id" goes to bucket 2, so indexOf compares it only with other
        // two-character keys.
        m_byLength[n < kBuckets ? n : kBuckets - 1].push_back(i);
    }
}

ObjectReader::ObjectReader(simdjson::dom::element el, const KeySet &keys)
    : ObjectReader(el)
{
    m_keys = &keys;
    for (const simdjson::dom::key_value_pair field : m_object) {
        const int i = keys.indexOf(field.key);
        // The bit test skips later duplicates, so the first occurrence wins.
        if (i >= 0 && !(m_found & (1u << i))) {
            m_found |= 1u << i;
            // The union member is started in place here because the slots are left unconstructed.
            std::construct_at(&m_slots[i].element, field.value);
        }
    }
}

void ObjectReader::fail(std::string_view key, std::string_view what)
{
    // The message names only the key; forEachObjectIn adds the element's place through within().
    throw JsonFormatError("key \"" + std::string(key) + "\": " + std::string(what));
}

std::optional<simdjson::dom::element> ObjectReader::value(std::string_view key) const
{
    simdjson::dom::element el;
    // A key in the set is answered from its slot alone, and a clear bit means absent without any
    // search. Any other key, or every key when there is no set, is looked up with at_key.
    if (const int i = m_keys ? m_keys->indexOf(key) : -1; i >= 0) {
        if (!(m_found & (1u << i)))
            return std::nullopt;
        el = m_slots[i].element;
    } else if (m_object.at_key(key).get(el) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    // Null reads as absent for optional accessors.
    if (el.is_null())
        return std::nullopt;
    return el;
}

simdjson::dom::element ObjectReader::required(std::string_view key) const
{
    simdjson::dom::element el;
    if (const int i = m_keys ? m_keys->indexOf(key) : -1; i >= 0) {
        if (!(m_found & (1u << i)))
            fail(key, "missing");
        el = m_slots[i].element;
    } else if (m_object.at_key(key).get(el) != simdjson::SUCCESS) {
        fail(key, "missing");
    }
    // For required keys, null fails with its own message rather than "missing".
    if (el.is_null())
        fail(key, "is null");
    return el;
}

namespace {
qint64 asInt(std::string_view key, simdjson::dom::element el)
{
    // The exact type test refuses UINT64 and DOUBLE values instead of converting them.
    if (el.type() != simdjson::dom::element_type::INT64)
        ObjectReader::fail(key, "expected integer, got " + typeName(el.type()));
    // value_unsafe is reached only after the check, since fail never returns.
    return el.get_int64().value_unsafe();
}
std::string_view asString(std::string_view key, simdjson::dom::element el)
{
    std::string_view s;
    if (el.get_string().get(s) != simdjson::SUCCESS)
        ObjectReader::fail(key, "expected string, got " + typeName(el.type()));
    // The view stays valid only while the Document lives.
    return s;
}
bool asBool(std::string_view key, simdjson::dom::element el)
{
    bool b = false;
    if (el.get_bool().get(b) != simdjson::SUCCESS)
        ObjectReader::fail(key, "expected boolean, got " + typeName(el.type()));
    return b;
}
} // namespace

qint64 ObjectReader::requireInt(std::string_view key) const
{
    return asInt(key, required(key));
}

std::optional<qint64> ObjectReader::optionalInt(std::string_view key) const
{
    if (auto el = value(key))
        return asInt(key, *el);
    return std::nullopt;
}

std::string_view ObjectReader::requireStringView(std::string_view key) const
{
    return asString(key, required(key));
}

std::optional<std::string_view> ObjectReader::optionalStringView(std::string_view key) const
{
    if (auto el = value(key))
        return asString(key, *el);
    return std::nullopt;
}

QString ObjectReader::requireString(std::string_view key) const
{
    return toQString(requireStringView(key));
}

std::optional<QString> ObjectReader::optionalString(std::string_view key) const
{
    if (auto s = optionalStringView(key))
        return toQString(*s);
    return std::nullopt;
}

bool ObjectReader::requireBool(std::string_view key) const
{
    return asBool(key, required(key));
}

std::optional<bool> ObjectReader::optionalBool(std::string_view key) const
{
    if (auto el = value(key))
        return asBool(key, *el);
    return std::nullopt;
}

simdjson::dom::array ObjectReader::requireArray(std::string_view key) const
{
    simdjson::dom::array a;
    auto el = required(key);
    // A missing or null key fails in required() before the type is checked.
    if (el.get_array().get(a) != simdjson::SUCCESS)
        fail(key, "expected array, got " + typeName(el.type()));
    return a;
}

std::optional<simdjson::dom::array> ObjectReader::optionalArray(std::string_view key) const
{
    auto el = value(key);
    // Absent or null yields nothing, but a present value of another type still fails.
    if (!el)
        return std::nullopt;
    simdjson::dom::array a;
    if (el->get_array().get(a) != simdjson::SUCCESS)
        fail(key, "expected array, got " + typeName(el->type()));
    return a;
}

simdjson::dom::object ObjectReader::requireObject(std::string_view key) const
{
    simdjson::dom::object o;
    auto el = required(key);
    if (el.get_object().get(o) != simdjson::SUCCESS)
        fail(key, "expected object, got " + typeName(el.type()));
    return o;
}

std::optional<simdjson::dom::object> ObjectReader::optionalObject(std::string_view key) const
{
    auto el = value(key);
    if (!el)
        return std::nullopt;
    simdjson::dom::object o;
    if (el->get_object().get(o) != simdjson::SUCCESS)
        fail(key, "expected object, got " + typeName(el->type()));
    return o;
}

} // namespace json
