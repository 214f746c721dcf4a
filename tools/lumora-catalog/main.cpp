// lumora-catalog: checks catalogue files against the record forms the app
// reads, shows where an episode address would be played from, and lists the
// deployment values the build carries.

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "config/deployment.h"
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
#include "utils/json_reader.h"
#include "utils/parse_list.h"
#include "utils/path_resolution.h"

namespace {

constexpr int kOk = 0;
constexpr int kInvalid = 1; // the input was read but breaks the rules
constexpr int kUsage = 2; // bad command line, unreadable or non-array file

const char kUsageText[]
    = "usage: lumora-catalog check KIND FILE\n"
      "       lumora-catalog resolve [--set NAME=VALUE]... [--now YYYY-MM-DDTHH:MM] [--wx ID] [--official] "
      "ADDRESS\n"
      "       lumora-catalog hosts\n"
      "\n"
      "check    FILE must be a JSON array of KIND objects; prints \"N records OK\" or the first failure.\n"
      "         KIND: song, song-official, album, album-category, artist, artist-category, artist-past,\n"
      "               bible-book, bible-chapter, bible-verse\n"
      "resolve  prints the address the app would play for a stored episode address.\n"
      "         --set NAME=VALUE  override a host setting (audio, recentAudio, albumAudio, ...)\n"
      "         --now             local time to judge daily episodes against (default: now)\n"
      "         --wx ID           the episode's WeChat voice id\n"
      "         --official        official-feed address: host mapping only\n"
      "hosts    prints every deployment value as name=value\n";

void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

void err(const QString &text)
{
    const QByteArray bytes = "lumora-catalog: " + text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

int usage(const QString &problem)
{
    err(problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

using RecordCheck = std::function<void(simdjson::dom::element)>;

const std::map<QString, RecordCheck> &recordKinds()
{
    static const std::map<QString, RecordCheck> kinds = {
        { QStringLiteral("song"), [](simdjson::dom::element e) { (void)Song::fromJson(e); } },
        { QStringLiteral("song-official"),
            [](simdjson::dom::element e) { (void)Song::fromJsonKESOfficial(e); } },
        { QStringLiteral("album"), [](simdjson::dom::element e) { (void)Album::fromJson(e); } },
        { QStringLiteral("album-category"),
            [](simdjson::dom::element e) { (void)AlbumCategory::fromJson(e); } },
        { QStringLiteral("artist"), [](simdjson::dom::element e) { (void)Artist::fromJson(e); } },
        { QStringLiteral("artist-category"),
            [](simdjson::dom::element e) { (void)ArtistCategory::fromJson(e); } },
        { QStringLiteral("artist-past"), [](simdjson::dom::element e) { (void)ArtistPast::fromJson(e); } },
        { QStringLiteral("bible-book"), [](simdjson::dom::element e) { (void)BibleBook::fromJson(e); } },
        { QStringLiteral("bible-chapter"),
            [](simdjson::dom::element e) { (void)BibleChapter::fromJson(e); } },
        { QStringLiteral("bible-verse"), [](simdjson::dom::element e) { (void)BibleVerse::fromJson(e); } },
    };
    return kinds;
}

int runCheck(const QStringList &args)
{
    if (args.size() != 2)
        return usage(QStringLiteral("check takes KIND and FILE"));
    const auto kind = recordKinds().find(args[0]);
    if (kind == recordKinds().end())
        return usage(QStringLiteral("unknown record kind: %1").arg(args[0]));

    QFile file(args[1]);
    if (!file.open(QIODevice::ReadOnly)) {
        err(QStringLiteral("cannot read %1: %2").arg(args[1], file.errorString()));
        return kUsage;
    }
    const QByteArray text = file.readAll();

    std::unique_ptr<json::Document> doc;
    simdjson::dom::array array;
    try {
        doc = json::Document::parse(text);
        array = json::requireArrayRoot(doc->root());
    } catch (const JsonFormatError &e) {
        err(QStringLiteral("%1: %2").arg(args[1], QString::fromUtf8(e.what())));
        return kUsage;
    }

    try {
        const QList<bool> records = json::parseElements<bool>(array, [&](simdjson::dom::element el) {
            kind->second(el);
            return true;
        });
        out(QStringLiteral("%1 records OK").arg(records.size()));
        return kOk;
    } catch (const JsonFormatError &e) {
        err(QString::fromUtf8(e.what()));
    } catch (const PathResolutionError &e) {
        err(QString::fromUtf8(e.what()));
    }
    return kInvalid;
}

int runResolve(const QStringList &args)
{
    CdnSettings settings = CdnSettings::defaults();
    ResolveNow now;
    std::optional<QString> wx;
    bool official = false;
    QStringList addresses;

    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const bool takesValue
            = arg == QLatin1String("--set") || arg == QLatin1String("--now") || arg == QLatin1String("--wx");
        if (takesValue && i + 1 >= args.size())
            return usage(QStringLiteral("%1 needs a value").arg(arg));
        if (arg == QLatin1String("--set")) {
            const QString assignment = args[++i];
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return usage(QStringLiteral("--set takes NAME=VALUE, got: %1").arg(assignment));
            const auto *setting = GlobalCdnConfig::byName(assignment.left(eq));
            if (!setting)
                return usage(QStringLiteral("unknown setting: %1").arg(assignment.left(eq)));
            settings.*(setting->member) = assignment.mid(eq + 1);
        } else if (arg == QLatin1String("--now")) {
            const QDateTime t = QDateTime::fromString(args[++i], QStringLiteral("yyyy-MM-dd'T'HH:mm"));
            if (!t.isValid())
                return usage(QStringLiteral("--now takes YYYY-MM-DDTHH:MM, got: %1").arg(args[i]));
            now = t;
        } else if (arg == QLatin1String("--wx")) {
            wx = args[++i];
        } else if (arg == QLatin1String("--official")) {
            official = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("unknown option: %1").arg(arg));
        } else {
            addresses.append(arg);
        }
    }
    if (addresses.size() != 1)
        return usage(QStringLiteral("resolve takes exactly one ADDRESS"));
    if (official && wx)
        return usage(QStringLiteral("--wx does not apply to an official-feed address"));

    try {
        out(official ? getPathFromCdnConfig(addresses[0], settings, now)
                     : resolveSongPath(addresses[0], wx, settings, now));
        return kOk;
    } catch (const PathResolutionError &e) {
        err(QString::fromUtf8(e.what()));
        return kInvalid;
    }
}

int runHosts(const QStringList &args)
{
    if (!args.isEmpty())
        return usage(QStringLiteral("hosts takes no arguments"));
    for (const auto &[name, value] : Deployment::all())
        out(name + QLatin1Char('=') + value);
    return kOk;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    const QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    if (command == QLatin1String("check"))
        return runCheck(args);
    if (command == QLatin1String("resolve"))
        return runResolve(args);
    if (command == QLatin1String("hosts"))
        return runHosts(args);
    return usage(QStringLiteral("unknown command: %1").arg(command));
}
