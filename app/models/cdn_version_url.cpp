/*
 * Reads a pool entry from JSON with simdjson and writes entries back with nlohmann's ordered_json.
 * Because that type keeps insertion order, failedCount always comes before url. A list becomes a
 * single array of these objects.
 */
#include "cdn_version_url.h"

#include <nlohmann/json.hpp>

#include "json/json_reader.h"

namespace {

nlohmann::ordered_json toOrdered(const CdnVersionUrl &entry)
{
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["failedCount"] = entry.failedCount;
    o["url"] = entry.url.toStdString();
    return o;
}

QByteArray dump(const nlohmann::ordered_json &value)
{
    // Text that came from a QString is valid UTF-8; replace rather than throw
    // should that ever not hold.
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

CdnVersionUrl CdnVersionUrl::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    CdnVersionUrl v;
    v.failedCount = r.requireInt("failedCount");
    v.url = r.requireString("url");
    return v;
}

QByteArray CdnVersionUrl::toJson() const
{
    return dump(toOrdered(*this));
}

QByteArray CdnVersionUrl::toJsonList(const QList<CdnVersionUrl> &list)
{
    // An empty list gives [].
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const CdnVersionUrl &entry : list)
        array.push_back(toOrdered(entry));
    return dump(array);
}
