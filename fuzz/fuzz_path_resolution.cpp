// Episode address resolution on arbitrary text. Input: one flag byte, then
// the address, optionally followed by "\n" and a WeChat voice id. Checks,
// beyond "no crash": the encoding is plain ASCII and decodes back to the
// input; the only error is the short daily file name, and only for an
// address that names the daily bucket.

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/global_cdn_config.h"
#include "utils/path_resolution.h"

namespace {

CdnSettings settingsFor(unsigned variant)
{
    CdnSettings s = CdnSettings::defaults();
    s.audio = QStringLiteral("au.test");
    s.recentAudio = QStringLiteral("re.test");
    s.albumAudio = QStringLiteral("al.test");
    s.bibleAudio = QStringLiteral("bi.test");
    s.wlmAudio = QStringLiteral("wl.test");
    if (variant == 1)
        s.albumAudio = PathRoles::instance().verdellBucketHost;
    else if (variant == 2)
        s.audio = PathRoles::instance().dailyAudioBucketHost;
    return s;
}

void checkEncoding(const QString &input)
{
    const QString encoded = encodeFullUri(input);
    for (QChar c : encoded) {
        if (c.unicode() >= 128 || c.unicode() <= 32)
            std::abort();
    }
    if (QUrl::fromPercentEncoding(encoded.toLatin1()) != QString::fromUtf8(input.toUtf8()))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const CdnSettings settings[3] = { settingsFor(0), settingsFor(1), settingsFor(2) };
    static const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));

    const uint8_t flags = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype newline = rest.indexOf('\n');
    const QString address = QString::fromUtf8(newline < 0 ? rest : rest.left(newline));
    std::optional<QString> wx;
    if (newline >= 0)
        wx = QString::fromUtf8(rest.mid(newline + 1));
    const CdnSettings &cdn = settings[(flags & 0x3) % 3];
    const QString &daily = PathRoles::instance().dailyAudioBucketHost;

    checkEncoding(address);
    (void)checkAfterDaySpan(address, now);
    (void)checkAfterDaySpan(QStringView(address).left(6), now);

    try {
        (void)resolveSongPath(address, wx, cdn, now);
    } catch (const PathResolutionError &) {
        if (!wx && !encodeFullUri(rewriteLegacyPath(address)).contains(daily + '/'))
            std::abort();
    }
    try {
        (void)getPathFromCdnConfig(address, cdn, now);
    } catch (const PathResolutionError &) {
        if (!address.contains(daily + '/'))
            std::abort();
    }
    return 0;
}
