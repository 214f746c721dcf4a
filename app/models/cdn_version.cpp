/*
 * Reads the optional integer "cdnVersion" from a version record.
 */
#include "cdn_version.h"

#include "json/json_reader.h"

CdnVersion CdnVersion::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    CdnVersion v;
    v.cdnVersion = r.optionalInt("cdnVersion");
    return v;
}
