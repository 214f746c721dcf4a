// Record forms of the catalogue: the first byte picks the form (and, for the
// episode forms, which host settings apply); the rest is JSON text, one
// object or an array of them. Format and resolution errors are expected;
// anything else (a crash, another exception, a sanitizer report) is a bug.

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/global_cdn_config.h"
#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/artist_category.h"
#include "models/artist_past.h"
#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "models/bible_verse.h"
#include "models/song.h"
#include "json/json_reader.h"
#include "utils/parse_list.h"
#include "utils/path_resolution.h"

namespace {

// Variant 0 keeps the defaults, variant 1 replaces albumAudio with PathRoles' verdellBucketHost,
// and variant 2 replaces audio with dailyAudioBucketHost. Any other value also keeps the defaults.
CdnSettings settingsFor(unsigned variant)
{
    CdnSettings s = CdnSettings::defaults();
    if (variant == 1)
        s.albumAudio = PathRoles::instance().verdellBucketHost;
    else if (variant == 2)
        s.audio = PathRoles::instance().dailyAudioBucketHost;
    return s;
}

// An array root hands each element to parse in order through json::parseElements. The int type and
// the 0 each call returns only satisfy parseElements and are thrown away. Any other root,
// including a scalar or null, goes to parse unchanged, so the record parsers also see wrong-typed
// input.
template <typename Parse> void parseAny(simdjson::dom::element root, Parse &&parse)
{
    if (root.type() == simdjson::dom::element_type::ARRAY)
        (void)json::parseElements<int>(json::requireArrayRoot(root), [&](simdjson::dom::element el) {
            parse(el);
            return 0;
        });
    else
        parse(root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Input with no bytes has no selector byte, so it is skipped.
    if (size < 1)
        return 0;
    // These are built once per process rather than per input. The fixed time keeps every run of
    // the same input on the same path.
    static const CdnSettings settings[3] = { settingsFor(0), settingsFor(1), settingsFor(2) };
    static const QDateTime now(QDate(2024, 3, 15), QTime(10, 0));

    // For example, data[0] = 47 gives kind 47 % 10 = 7 (BibleBook) and settings[(47 / 10) % 3] =
    // settings[1]. Only kinds 0 and 1 read cdn.
    const unsigned kind = data[0] % 10;
    const CdnSettings &cdn = settings[(data[0] / 10) % 3];
    // The selector byte is left out of the text, so a one-byte input parses an empty text.
    const std::string_view text(reinterpret_cast<const char *>(data + 1), size - 1);

    try {
        const auto doc = json::Document::parse(text);
        // root and every element passed to the lambdas point into doc, so they are used only
        // inside this try while doc lives.
        const auto root = doc->root();
        switch (kind) {
        case 0:
            parseAny(root, [&](auto el) {
                // Aborting turns a set avatarSq on the plain form into a crash, which the fuzzer
                // reports as a finding.
                const Song s = Song::fromJson(el, cdn, now);
                if (s.avatarSq)
                    std::abort(); // only the official form sets it
            });
            break;
        case 1:
            parseAny(root, [&](auto el) { (void)Song::fromJsonKESOfficial(el, cdn, now); });
            break;
        case 2:
            parseAny(root, [](auto el) { (void)Album::fromJson(el); });
            break;
        case 3:
            parseAny(root, [](auto el) { (void)AlbumCategory::fromJson(el); });
            break;
        case 4:
            parseAny(root, [](auto el) { (void)Artist::fromJson(el); });
            break;
        case 5:
            parseAny(root, [](auto el) { (void)ArtistCategory::fromJson(el); });
            break;
        case 6:
            parseAny(root, [](auto el) { (void)ArtistPast::fromJson(el); });
            break;
        case 7:
            parseAny(root, [](auto el) { (void)BibleBook::fromJson(el); });
            break;
        case 8:
            parseAny(root, [](auto el) { (void)BibleChapter::fromJson(el); });
            break;
        case 9:
            parseAny(root, [](auto el) { (void)BibleVerse::fromJson(el); });
            break;
        }
    } catch (const JsonFormatError &) {
    } catch (const PathResolutionError &) { }
    // Any exception other than the two caught kinds leaves this function, and the fuzzer records
    // that as a bug.
    return 0;
}
