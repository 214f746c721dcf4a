/*
 * Maps each JSON key of the host configuration to a CdnConfig member through one static table of
 * member pointers. The parser and the key lookup both walk that table. fromJson fills every listed
 * member, and a key absent from the JSON leaves its member empty.
 */
#include "cdn_config.h"

#include <cstring>

#include "json/json_reader.h"

const std::array<CdnConfig::Member, 16> &CdnConfig::members()
{
    // Built once on first call; the count 16 must agree with the array type here and in the
    // header.
    static const std::array<Member, 16> m = { {
        { "audio", &CdnConfig::audio },
        { "wlmAudio", &CdnConfig::wlmAudio },
        { "albumAudio", &CdnConfig::albumAudio },
        { "recentAudio", &CdnConfig::recentAudio },
        { "bibleAudio", &CdnConfig::bibleAudio },
        { "vdlAudio", &CdnConfig::vdlAudio },
        { "crvnAudio", &CdnConfig::crvnAudio },
        { "kesotgAudio", &CdnConfig::kesotgAudio },
        { "shareAudioUrl", &CdnConfig::shareAudioUrl },
        { "json", &CdnConfig::json },
        { "albumJson", &CdnConfig::albumJson },
        { "html", &CdnConfig::html },
        { "img", &CdnConfig::img },
        { "tinyUrl", &CdnConfig::tinyUrl },
        { "webAppUrl", &CdnConfig::webAppUrl },
        { "dtUrl", &CdnConfig::dtUrl },
    } };
    return m;
}

const std::optional<QString> *CdnConfig::byKey(const char *key) const
{
    if (!key)
        return nullptr;
    for (const Member &m : members()) {
        // A linear scan with exact, case-sensitive comparison, so "Audio" finds nothing.
        if (std::strcmp(m.key, key) == 0)
            return &(this->*(m.member));
    }
    return nullptr;
}

CdnConfig CdnConfig::fromJson(simdjson::dom::element el)
{
    const json::ObjectReader r(el);
    CdnConfig c;
    for (const Member &m : members())
        c.*(m.member) = r.optionalString(m.key);
    return c;
}
