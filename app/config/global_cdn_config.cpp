/*
 * Builds the process-wide host settings from a fixed table. Each row ties a setting's name, its
 * stored-preference key and its configuration key to a pointer to a CdnSettings member. defaults()
 * walks the table and fills each member from Deployment::value by name. settings() keeps one copy
 * built from those defaults on first use, and resetToDefaults() overwrites that copy in place.
 * byName() searches the same table in order.
 */
#include "global_cdn_config.h"

#include "deployment.h"

CdnSettings CdnSettings::defaults()
{
    // Starts with every member as an empty QString; a member with no table row would keep that
    // empty value.
    CdnSettings s;
    for (const auto &setting : GlobalCdnConfig::table())
        s.*(setting.member) = Deployment::value(setting.name);
    return s;
}

CdnSettings &GlobalCdnConfig::settings()
{
    // A function-local static, built on the first call, so Deployment is first consulted then and
    // not at program start.
    static CdnSettings current = CdnSettings::defaults();
    return current;
}

void GlobalCdnConfig::resetToDefaults()
{
    // Assigns into the existing static instead of replacing it, so references already returned by
    // settings() see the new values.
    settings() = CdnSettings::defaults();
}

const std::array<GlobalCdnConfig::Setting, 17> &GlobalCdnConfig::table()
{
    // The last row has no configuration key (nullptr), so code reading configKey has to check it.
    static const std::array<Setting, 17> t = {{
        {"albumAudio", "PREF_KEY_CDN_ALBUM_AUDIO", "albumAudio", &CdnSettings::albumAudio},
        {"recentAudio", "PREF_KEY_CDN_RECENT_AUDIO", "recentAudio", &CdnSettings::recentAudio},
        {"bibleAudio", "PREF_KEY_CDN_BIBLE_AUDIO", "bibleAudio", &CdnSettings::bibleAudio},
        {"vdlAudio", "PREF_KEY_CDN_VDL_AUDIO", "vdlAudio", &CdnSettings::vdlAudio},
        {"crvnAudio", "PREF_KEY_CDN_CRVN_AUDIO", "crvnAudio", &CdnSettings::crvnAudio},
        {"kesotgAudio", "PREF_KEY_CDN_KESOTG_AUDIO", "kesotgAudio", &CdnSettings::kesotgAudio},
        {"albumJson", "PREF_KEY_CDN_ALBUM_JSON", "albumJson", &CdnSettings::albumJson},
        {"audio", "PREF_KEY_CDN_AUDIO", "audio", &CdnSettings::audio},
        {"html", "PREF_KEY_CDN_HTML", "html", &CdnSettings::html},
        {"img", "PREF_KEY_CDN_IMAGE", "img", &CdnSettings::img},
        {"json", "PREF_KEY_CDN_JSON", "json", &CdnSettings::json},
        {"shareAudioUrl", "PREF_KEY_CDN_SHARE_AUDIO_URL", "shareAudioUrl", &CdnSettings::shareAudioUrl},
        {"tinyUrl", "PREF_KEY_CDN_TINYURL", "tinyUrl", &CdnSettings::tinyUrl},
        {"wlmAudio", "PREF_KEY_CDN_WLM_AUDIO", "wlmAudio", &CdnSettings::wlmAudio},
        {"webAppUrl", "PREF_KEY_CDN_WEBAPP_URL", "webAppUrl", &CdnSettings::webAppUrl},
        {"dtUrl", "PREF_KEY_CDN_DT_URL", "dtUrl", &CdnSettings::dtUrl},
        {"cdnVersionUrl", "PREF_KEY_CDN_VERSION_URL", nullptr, &CdnSettings::cdnVersionUrl},
    }};
    return t;
}

const GlobalCdnConfig::Setting *GlobalCdnConfig::byName(const QString &name)
{
    for (const auto &s : table()) {
        // Exact, case-sensitive comparison with the member name: "img" finds the row whose prefKey
        // is PREF_KEY_CDN_IMAGE, while "image" ends in nullptr.
        if (name == QLatin1String(s.name))
            return &s;
    }
    return nullptr;
}
