#pragma once

#include <QString>

#include <array>
#include <optional>

#include <simdjson.h>

#include "kesapp3_core_export.h"

// The downloaded host configuration. Every member may be missing or null;
// a member that is neither text nor null makes the whole file invalid.
struct KESAPP3_CORE_EXPORT CdnConfig
{
    std::optional<QString> audio;
    std::optional<QString> wlmAudio;
    std::optional<QString> albumAudio;
    std::optional<QString> recentAudio;
    std::optional<QString> bibleAudio;
    std::optional<QString> vdlAudio;
    std::optional<QString> crvnAudio;
    std::optional<QString> kesotgAudio;
    std::optional<QString> shareAudioUrl;
    std::optional<QString> json;
    std::optional<QString> albumJson;
    std::optional<QString> html;
    std::optional<QString> img;
    std::optional<QString> tinyUrl;
    std::optional<QString> webAppUrl;
    std::optional<QString> dtUrl;

    struct Member
    {
        const char *key; // JSON key, as the configuration file spells it
        std::optional<QString> CdnConfig::*member;
    };
    // In the record's member order.
    static const std::array<Member, 16> &members();
    // The member of a JSON key, or nullptr for a key the record does not have.
    const std::optional<QString> *byKey(const char *key) const;

    // Throws JsonFormatError unless el is an object of the form above.
    static CdnConfig fromJson(simdjson::dom::element el);

    bool operator==(const CdnConfig &) const = default;
};
