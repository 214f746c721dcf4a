#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

namespace kesapp_api {

class JsonObjectReader;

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
    static Album fromJson(const JsonObjectReader &json);

    bool operator==(const Album &) const = default;
};

} // namespace kesapp_api
