#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

namespace json {
class ObjectReader;
}

namespace kesapp_api {

// An album entry of a search answer (not the catalogue's album record).
struct Album
{
    qint64 id = 0;
    QString name;
    std::optional<QString> shortName;
    std::optional<qint64> artistId;
    std::optional<QString> artistName;
    qint64 songCount = 0;

    // Throws JsonDeserializationException when the object does not have the
    // album form.
    static Album fromJson(simdjson::dom::element element);
    // The same from a reader, throwing JsonFormatError.
    static Album fromJson(const json::ObjectReader &json);

    bool operator==(const Album &) const = default;
};

} // namespace kesapp_api
