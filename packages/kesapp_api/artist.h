#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

namespace json {
class ObjectReader;
}

namespace kesapp_api {

// A programme entry of a search answer (not the catalogue's artist record).
struct Artist
{
    qint64 id = 0;
    QString name;
    std::optional<QString> onWord;
    QString artMedium;
    QString shortName;
    std::optional<QString> cbox;

    // Throws JsonDeserializationException when the object does not have the
    // programme form.
    static Artist fromJson(simdjson::dom::element element);
    // The same from a reader, throwing JsonFormatError.
    static Artist fromJson(const json::ObjectReader &json);

    bool operator==(const Artist &) const = default;
};

} // namespace kesapp_api
