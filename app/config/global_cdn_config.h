#pragma once

#include <QString>

#include <array>

#include "kesapp3_core_export.h"

// The seventeen host settings: a host, optionally followed by a path prefix,
// no scheme, no trailing slash. Addresses are "https://" + setting + "/" + path.
struct KESAPP3_CORE_EXPORT CdnSettings
{
    QString albumAudio;
    QString recentAudio;
    QString bibleAudio;
    QString vdlAudio;
    QString crvnAudio;
    QString kesotgAudio;
    QString albumJson;
    QString audio;
    QString html;
    QString img;
    QString json;
    QString shareAudioUrl;
    QString tinyUrl;
    QString wlmAudio;
    QString webAppUrl;
    QString dtUrl;
    QString cdnVersionUrl;

    // The built-in defaults of the deployment.
    static CdnSettings defaults();
};

// Process-wide settings. Read and written on the UI thread only; work on
// another thread gets a snapshot() taken on the UI thread.
class KESAPP3_CORE_EXPORT GlobalCdnConfig
{
public:
    static CdnSettings &settings();
    static CdnSettings snapshot() { return settings(); }
    static void resetToDefaults();

    struct Setting
    {
        const char *name;      // member name, e.g. "albumAudio"
        const char *prefKey;   // e.g. "PREF_KEY_CDN_ALBUM_AUDIO"
        const char *configKey; // key in the configuration file; nullptr for cdnVersionUrl
        QString CdnSettings::*member;
    };
    // In the order stored values are written and loaded.
    static const std::array<Setting, 17> &table();
    // nullptr for an unknown name.
    static const Setting *byName(const QString &name);
};

inline constexpr const char *PREF_KEY_CDN_VERSION = "PREF_KEY_CDN_VERSION";
inline constexpr const char *PREF_KEY_CDN_VERSION_URL = "PREF_KEY_CDN_VERSION_URL";
inline constexpr const char *PREF_KEY_CDN_VERSION_URL_POOL = "PREF_KEY_CDN_VERSION_URL_POOL";
