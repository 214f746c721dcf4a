#pragma once

#include <QString>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <simdjson.h>

namespace kesapp_api {

// Strict reading of one object of a search answer. Integer means a JSON
// number written without fraction or exponent that fits in 64 signed bits;
// text only a string; flag only true/false. An optional key may be absent or
// null; a required one must be present and not null. Every failure throws
// JsonDeserializationException naming the place, e.g.
// albums[2]: key "id": expected integer, got string.
class JsonObjectReader
{
public:
    // where names the object in messages ("albums[2]"); empty for the root.
    JsonObjectReader(simdjson::dom::element element, std::string where);

    qint64 requireInt(std::string_view key) const;
    std::optional<qint64> optionalInt(std::string_view key) const;
    QString requireString(std::string_view key) const;
    std::optional<QString> optionalString(std::string_view key) const;
    bool requireBool(std::string_view key) const;
    std::optional<bool> optionalBool(std::string_view key) const;

    // An optional array whose elements are all objects: fn(reader) for each,
    // in order. Absent or null calls nothing.
    template <typename Fn> void forEachObjectIn(std::string_view key, Fn &&fn) const;

    static std::string typeName(simdjson::dom::element_type type);

private:
    std::optional<simdjson::dom::element> present(std::string_view key) const;
    simdjson::dom::element required(std::string_view key) const;
    std::optional<simdjson::dom::array> optionalArray(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, const std::string &what) const;
    std::string place(std::string_view key, std::size_t index) const;

    simdjson::dom::object m_object;
    std::string m_where;
};

template <typename Fn> void JsonObjectReader::forEachObjectIn(std::string_view key, Fn &&fn) const
{
    const std::optional<simdjson::dom::array> array = optionalArray(key);
    if (!array)
        return;
    std::size_t index = 0;
    for (simdjson::dom::element element : *array) {
        fn(JsonObjectReader(element, place(key, index)));
        ++index;
    }
}

} // namespace kesapp_api
