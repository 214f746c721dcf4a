#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <stdexcept>
#include <string>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"

// Stored episode addresses come in several generations (code-mirror
// snapshots, old media hosts, plain-HTTP buckets). Before anything is played
// they are rewritten onto the storage buckets and then mapped onto the hosts
// the current configuration names for each kind of audio.

// The one resolution failure: a daily-bucket address whose file name is too
// short to hold a programme code, a date and an extension.
class KESAPP3_CORE_EXPORT PathResolutionError : public std::runtime_error
{
public:
    explicit PathResolutionError(const std::string &what)
        : std::runtime_error(what)
    { }
};

// Host roles, legacy prefixes and programme code tables of the deployment.
// They are constants of the build, read once; the derived texts the rules
// test against are built here too so a parse does no concatenation for them.
struct KESAPP3_CORE_EXPORT PathRoles
{
    // Host roles.
    QString verdellBucketHost;
    QString broadcasterBucketHost;
    QString dailyAudioBucketHost;
    QString outsideBibleAudioHost;
    QString xinyibenBucketHost;
    QString auralisBucketHost;
    QString wechatVoiceHost;
    QString legacyMirrorRoot;
    QString legacyVerdellMediaHost;
    QString legacyBroadcasterAudioHost;
    QString legacyCorvinAudioHost;
    QString legacyBroadcasterWebHost;
    QString outsideRadioMediaHost;
    QString broadcasterSiteHost;

    // Legacy prefixes.
    QString mirrorDevotionSnapshot;
    QString mirrorMessageSnapshot;
    QString mirrorEsvSnapshot;
    QString mirrorVerdellBibleSnapshot;
    QString mirrorRadioPrefix;
    QString mirrorOrbisAlbumPrefix;
    QString mirrorAlbumPrefix;
    QString mirrorKesotgSnapshot;
    QString broadcasterDpPrefix2016;
    QString broadcasterDpPrefix2015;
    QString broadcasterRemappedPrefix;

    // Programme code tables of the daily rule.
    QStringList mergedCodes;
    QString mergedFolder;
    QString remappedCode;
    QString remappedFolder;

    static const PathRoles &instance();
    // Reads every value from the deployment; throws std::out_of_range when
    // one is missing.
    static PathRoles fromDeployment();
};

// When a daily episode's age is judged. Empty means the current local time,
// read only when an address actually needs it (most do not).
using ResolveNow = std::optional<QDateTime>;

// First matching legacy rule applied, or the address unchanged.
KESAPP3_CORE_EXPORT QString rewriteLegacyPath(const QString &address);

// Full-address percent-encoding: everything but letters, digits,
// - _ . ! ~ * ' ( ) ; , / ? : & = + $ @ # becomes %XX of its UTF-8 bytes
// (upper-case hex). "%" itself is encoded, so "%20" becomes "%2520".
KESAPP3_CORE_EXPORT QString encodeFullUri(const QString &address);

// The whole pipeline for an episode record: legacy rewrite, encoding, WeChat
// voice address when wx is given, host mapping. Throws PathResolutionError.
KESAPP3_CORE_EXPORT QString resolveSongPath(const QString &path, const std::optional<QString> &wx,
    const CdnSettings &cdn = GlobalCdnConfig::settings(), const ResolveNow &now = std::nullopt);

// Maps a bucket address onto the configured hosts; unknown addresses come
// back unchanged. Throws PathResolutionError.
KESAPP3_CORE_EXPORT QString getPathFromCdnConfig(const QString &address,
    const CdnSettings &cdn = GlobalCdnConfig::settings(), const ResolveNow &now = std::nullopt);

// Whether the day given as yymmdd (local midnight) lies strictly after the
// moment 120 × 24 hours before now. Anything that is not a valid date gives
// false.
KESAPP3_CORE_EXPORT bool checkAfterDaySpan(
    QStringView d, const QDateTime &now = QDateTime::currentDateTime());
