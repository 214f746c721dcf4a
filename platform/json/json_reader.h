#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "platform_core_export.h"

// Strict reading of catalogue, service and search JSON. Integer means a JSON
// number written without fraction or exponent that fits in 64 signed bits
// (simdjson keeps 12, 12.0 and 1e3 apart); text only a string; flag only
// true/false. An optional key may be absent or null; a required one must be
// present and not null. Every failure throws JsonFormatError saying where
// and why, e.g. element 12: key "id": expected integer, got string.
class LUMORA_PLATFORM_CORE_EXPORT JsonFormatError : public std::runtime_error
{
public:
    explicit JsonFormatError(const std::string &what);
    // why, at the place where names ("albums[2]"): "albums[2]: why".
    JsonFormatError(std::string where, std::string why);
    ~JsonFormatError() override;

    // The path of nested elements it happened in; empty when not named.
    const std::string &where() const { return m_where; }
    // The same error seen one element further out: step is that element
    // ("albums[2]"), joined to the place already named with a dot.
    JsonFormatError within(const std::string &step) const;

private:
    std::string m_where;
    std::string m_why;
};

namespace json {

// An owned parsed document: the parser keeps the storage the elements point
// into, so the document must outlive every element taken from it.
class LUMORA_PLATFORM_CORE_EXPORT Document
{
public:
    // Throws JsonFormatError when the text is not JSON.
    static std::unique_ptr<Document> parse(const QByteArray &text);
    static std::unique_ptr<Document> parse(std::string_view text);

    simdjson::dom::element root() const { return m_root; }

    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
    simdjson::dom::element m_root;
};

// Validates that the root is an array of objects and hands each element to
// fn; errors are prefixed with "element I: ".
template<typename Fn>
void forEachObject(simdjson::dom::element root, Fn &&fn);

LUMORA_PLATFORM_CORE_EXPORT std::string typeName(simdjson::dom::element_type t);

// The keys one record form reads, for objects read by the thousand: a
// reader given the set walks the object's members once, instead of once per
// key it asks for. Keys are views: pass literals.
class LUMORA_PLATFORM_CORE_EXPORT KeySet
{
public:
    static constexpr int kMaxKeys = 32;

    KeySet(std::initializer_list<std::string_view> keys);
    // Position of key in the set, or -1.
    int indexOf(std::string_view key) const
    {
        const std::size_t bucket = key.size() < kBuckets ? key.size() : kBuckets - 1;
        for (const int i : m_byLength[bucket]) {
            // A reader asks with the same literal the set was made from, and
            // the compiler keeps one copy of equal literals: most lookups end
            // at the address.
            if (m_keys[i].data() == key.data() && m_keys[i].size() == key.size())
                return i;
            if (m_keys[i] == key)
                return i;
        }
        return -1;
    }

private:
    static constexpr std::size_t kBuckets = 33;
    std::vector<std::string_view> m_keys;
    std::array<std::vector<int>, kBuckets> m_byLength;
};

class LUMORA_PLATFORM_CORE_EXPORT ObjectReader
{
public:
    // Throws when el is not an object.
    explicit ObjectReader(simdjson::dom::element el);
    // The same reader; the members named in keys are found in one walk over
    // the object (the first of duplicate keys wins, as in a lookup). keys
    // must outlive the reader.
    ObjectReader(simdjson::dom::element el, const KeySet &keys);

    qint64 requireInt(std::string_view key) const;
    std::optional<qint64> optionalInt(std::string_view key) const;
    QString requireString(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    // Raw UTF-8 view of a required string (no copy).
    std::string_view requireStringView(std::string_view key) const;
    std::optional<std::string_view> optionalStringView(std::string_view key) const;
    bool requireBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;
    simdjson::dom::array requireArray(std::string_view key) const;
    std::optional<simdjson::dom::array> optionalArray(std::string_view key) const;
    simdjson::dom::object requireObject(std::string_view key) const;
    std::optional<simdjson::dom::object> optionalObject(std::string_view key) const;

    // An optional array whose elements are all objects: fn(ObjectReader)
    // for each, in order; absent or null calls nothing. Errors name the
    // element's place, key[i].
    template<typename Fn>
    void forEachObjectIn(std::string_view key, Fn &&fn) const;

    simdjson::dom::object object() const { return m_object; }

    [[noreturn]] static void fail(std::string_view key, std::string_view what);

private:
    // Present and not null, or nothing.
    std::optional<simdjson::dom::element> value(std::string_view key) const;
    simdjson::dom::element required(std::string_view key) const;

    simdjson::dom::object m_object;
    const KeySet *m_keys = nullptr;
    std::uint32_t m_found = 0;
    // Only the slots m_found marks are ever read, so none is set up ahead.
    struct Slot
    {
        Slot() { }
        union {
            simdjson::dom::element element;
        };
    };
    std::array<Slot, KeySet::kMaxKeys> m_slots;
};

inline QString toQString(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

template<typename Fn>
void forEachObject(simdjson::dom::element root, Fn &&fn)
{
    simdjson::dom::array array;
    if (root.get_array().get(array) != simdjson::SUCCESS)
        throw JsonFormatError("expected an array, got " + typeName(root.type()));
    std::size_t index = 0;
    for (simdjson::dom::element el : array) {
        try {
            if (el.type() != simdjson::dom::element_type::OBJECT)
                throw JsonFormatError("expected object, got " + typeName(el.type()));
            fn(el);
        } catch (const JsonFormatError &e) {
            throw JsonFormatError("element " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
}

template<typename Fn>
void ObjectReader::forEachObjectIn(std::string_view key, Fn &&fn) const
{
    const std::optional<simdjson::dom::array> array = optionalArray(key);
    if (!array)
        return;
    std::size_t index = 0;
    for (simdjson::dom::element el : *array) {
        try {
            fn(ObjectReader(el));
        } catch (const JsonFormatError &e) {
            throw e.within(std::string(key) + "[" + std::to_string(index) + "]");
        }
        ++index;
    }
}

} // namespace json
