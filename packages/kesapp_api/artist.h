#pragma once

#include <QString>

#include <optional>

#include <simdjson.h>

namespace kesapp_api {

class JsonObjectReader;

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
    static Artist fromJson(const JsonObjectReader &json);

    bool operator==(const Artist &) const = default;
};

} // namespace kesapp_api
