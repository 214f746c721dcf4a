// lumora-catalog: checks catalogue files against the record forms the app
// reads, shows where an episode address would be played from, lists the
// deployment values the build carries, and serves the whole catalogue with
// its services on this machine.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "catalog_host.h"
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
#include "json/json_reader.h"
#include "utils/parse_list.h"
#include "database_address.h"
#include "mark_store.h"
#include "utils/path_resolution.h"

namespace {

// Exit codes returned by every command and by main.
constexpr int kOk = 0;
constexpr int kInvalid = 1; // the input was read but breaks the rules
constexpr int kUsage = 2; // bad command line, unreadable or non-array file

// Printed to stderr after a usage problem and to stdout for --help; its option lists are kept by
// hand, apart from the parsers below.
const char kUsageText[]
    = "usage: lumora-catalog check KIND FILE\n"
      "       lumora-catalog resolve [--set NAME=VALUE]... [--now YYYY-MM-DDTHH:MM] [--wx ID] [--official] "
      "ADDRESS\n"
      "       lumora-catalog hosts\n"
      "       lumora-catalog serve [--root DIR] [--state DIR] [--port N] [--public-port N] [--database URL]\n"
      "                            [--print-ca]\n"
      "       lumora-catalog marks [--state DIR | --database URL]\n"
      "\n"
      "check    FILE must be a JSON array of KIND objects; prints \"N records OK\" or the first failure.\n"
      "         KIND: song, song-official, album, album-category, artist, artist-category, artist-past,\n"
      "               bible-book, bible-chapter, bible-verse\n"
      "resolve  prints the address the app would play for a stored episode address.\n"
      "         --set NAME=VALUE  override a host setting (audio, recentAudio, albumAudio, ...)\n"
      "         --now             local time to judge daily episodes against (default: now)\n"
      "         --wx ID           the episode's WeChat voice id\n"
      "         --official        official-feed address: host mapping only\n"
      "hosts    prints every deployment value as name=value\n"
      "serve    the local catalogue host: every remote service of the app over HTTPS on 127.0.0.1\n"
      "         and ::1 (port 8443 by default), answering for each host name of the deployment.\n"
      "         --root DIR   the remote catalogue tree (default: the installed or source tree)\n"
      "         --state DIR  certificates, database, synthesised audio\n"
      "                      (default: ~/.local/share/lumora-catalog)\n"
      "         --public-port N  the port the served addresses name, when clients come through a\n"
      "                      proxy listening there (default: the --port)\n"
      "         --database URL  keep marks and short links in PostgreSQL, shared by every host given\n"
      "                      the same URL: postgresql://[user@]host[:port]/dbname[?sslmode=...] or\n"
      "                      postgresql://[user@]/dbname?host=/socket/folder; a password is best left\n"
      "                      to ~/.pgpass or PGPASSWORD (default: SQLite in the state folder)\n"
      "         --print-ca   make the certificates if needed, print the CA certificate, exit\n"
      "marks    prints the count of received marks per kind and the last 20 marks\n";

// Writes the UTF-8 bytes and a newline to stdout through fwrite, so the text reaches the stream
// byte for byte.
void out(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
}

// Same as out(), but on stderr with the program name in front.
void err(const QString &text)
{
    const QByteArray bytes = "lumora-catalog: " + text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stderr);
}

// Returns kUsage so that callers can write return usage(...).
int usage(const QString &problem)
{
    err(problem);
    std::fputs(kUsageText, stderr);
    return kUsage;
}

using RecordCheck = std::function<void(simdjson::dom::element)>;

// Maps each KIND of the check command to a call of the matching parser; the parsed record is
// discarded, and only whether the parser throws matters. The map is built once, on first use.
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

// Two failure kinds get different codes: a missing file, bad JSON or a root that is not an array
// gives kUsage, a record the parser rejects gives kInvalid. Example: a song file of three valid
// objects prints "3 records OK" and returns kOk.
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

    // Declared outside the try so the parsed document lives as long as array, which is read in the
    // next block.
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
        // Each element goes to the kind's check; the bool list only counts records. The first
        // element that throws ends the run, so only the first failure is reported.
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

// Options may come before or after the address, in any order; a later --now or --wx replaces an
// earlier one, and each --set overrides one named setting through its member pointer. Any argument
// not starting with -- is taken as an address, and exactly one is required.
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
        // Checked before the value is read, so an option given as the last argument is a usage
        // error instead of a read past the list.
        if (takesValue && i + 1 >= args.size())
            return usage(QStringLiteral("%1 needs a value").arg(arg));
        if (arg == QLatin1String("--set")) {
            const QString assignment = args[++i];
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            // eq <= 0 rejects both a missing '=' (-1) and an empty name such as "=x"; an empty
            // value, as in "audio=", is accepted.
            if (eq <= 0)
                return usage(QStringLiteral("--set takes NAME=VALUE, got: %1").arg(assignment));
            const auto *setting = GlobalCdnConfig::byName(assignment.left(eq));
            if (!setting)
                return usage(QStringLiteral("unknown setting: %1").arg(assignment.left(eq)));
            // Only the first '=' splits: "audio=a=b" stores "a=b" in the audio setting.
            settings.*(setting->member) = assignment.mid(eq + 1);
        } else if (arg == QLatin1String("--now")) {
            // The format carries no time zone, so the time is taken as local, as the usage text
            // describes.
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
    // The official-feed path uses only the host mapping, which takes no voice id.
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
    // Prints each pair in the order Deployment::all() yields them.
    for (const auto &[name, value] : Deployment::all())
        out(name + QLatin1Char('=') + value);
    return kOk;
}

QString defaultState()
{
    // GenericDataLocation is ~/.local/share on Linux, matching the default the usage text gives.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/lumora-catalog");
}

QString defaultRoot()
{
    // Prefers a tree installed beside the binary at ../share/lumora/catalog, recognised by its
    // albums folder, and otherwise falls back to the source tree path compiled into the program.
    const QString installed
        = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/lumora/catalog");
    if (QFileInfo(installed + QStringLiteral("/albums")).isDir())
        return QDir(installed).canonicalPath();
    return QStringLiteral(LUMORA_SOURCE_CATALOG_DIR);
}

// Options of the form --name VALUE; flags listed in `flags` take no value.
bool readOptions(const QStringList &args, const QStringList &valued, const QStringList &flags,
    std::map<QString, QString> &out, QString &problem)
{
    // A repeated option overwrites the earlier value; flags are stored as "1" and only their
    // presence is read. A valued option takes the next argument whatever it is: "--root --port"
    // gives root the value "--port". Any other argument, bare words included, stops parsing with
    // problem set.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (flags.contains(args[i])) {
            out[args[i]] = QStringLiteral("1");
        } else if (valued.contains(args[i])) {
            if (i + 1 >= args.size()) {
                problem = QStringLiteral("%1 needs a value").arg(args[i]);
                return false;
            }
            out[args[i]] = args[i + 1];
            ++i;
        } else {
            problem = QStringLiteral("unknown argument: %1").arg(args[i]);
            return false;
        }
    }
    return true;
}

// Parses and checks every option first, then either prints the CA and exits or starts the host and
// stays in the event loop.
int runServe(const QStringList &args)
{
    std::map<QString, QString> opts;
    QString problem;
    if (!readOptions(args,
            { QStringLiteral("--root"), QStringLiteral("--state"), QStringLiteral("--port"),
                QStringLiteral("--public-port"), QStringLiteral("--database") },
            { QStringLiteral("--print-ca") }, opts, problem))
        return usage(problem);
    CatalogHost::Options options;
    options.root = opts.count(QStringLiteral("--root")) ? opts[QStringLiteral("--root")] : defaultRoot();
    options.state = opts.count(QStringLiteral("--state")) ? opts[QStringLiteral("--state")] : defaultState();
    // Both ports go through the same check: "0", "65536" or "80a" are rejected, "8443" is stored.
    // An option not given leaves the value CatalogHost::Options starts with.
    for (const auto &[name, port] : { std::pair { QStringLiteral("--port"), &options.port },
             std::pair { QStringLiteral("--public-port"), &options.publicPort } }) {
        if (!opts.count(name))
            continue;
        bool ok = false;
        const uint value = opts[name].toUInt(&ok);
        if (!ok || value == 0 || value > 65535)
            return usage(QStringLiteral("%1 takes a number from 1 to 65535").arg(name));
        *port = quint16(value);
    }
    // Parsed before --print-ca is looked at, so a bad URL is rejected even when only the CA is
    // wanted.
    if (opts.count(QStringLiteral("--database"))) {
        options.database = DatabaseAddress::fromUrl(opts[QStringLiteral("--database")], &problem);
        if (!options.database)
            return usage(QStringLiteral("--database: %1").arg(problem));
    }

    // Makes the certificates in the state folder without starting the server; --root and the ports
    // play no part here.
    if (opts.count(QStringLiteral("--print-ca"))) {
        QString caPath, error;
        if (!CatalogHost::prepareCertificates(options.state, &caPath, &error)) {
            err(error);
            return kInvalid;
        }
        QFile ca(caPath);
        if (!ca.open(QIODevice::ReadOnly)) {
            err(QStringLiteral("cannot read %1").arg(caPath));
            return kInvalid;
        }
        const QByteArray pem = ca.readAll();
        // Written raw, with no newline added, so the output is the PEM file unchanged.
        std::fwrite(pem.constData(), 1, std::size_t(pem.size()), stdout);
        return kOk;
    }

    CatalogHost host(options);
    // Flushes after each line so log lines appear at once when stdout is a pipe or file.
    host.setLogger([](const QString &line) {
        out(line);
        std::fflush(stdout);
    });
    if (!host.start()) {
        err(host.error());
        return kInvalid;
    }
    // Catalogue problems are reported, but the host keeps serving.
    for (const QString &p : host.problems())
        err(QStringLiteral("catalogue problem: %1").arg(p));
    out(QStringLiteral("lumora-catalog: serving %1 on https://127.0.0.1:%2 and https://[::1]:%2 for %3 host names; "
                       "state in %4; CA %5")
            .arg(options.root)
            .arg(host.port())
            .arg(CatalogHost::hostNames().size())
            .arg(options.state, host.caCertificatePath()));
    out(QStringLiteral("lumora-catalog: marks and short links in %1").arg(host.databaseDisplay()));
    if (host.publicPort() != host.port())
        out(QStringLiteral("lumora-catalog: the served addresses name port %1").arg(host.publicPort()));
    std::fflush(stdout);
    // Blocks in the event loop; its exit code becomes the program's.
    return QCoreApplication::exec();
}

// Reads either the given database or the SQLite file in the state folder, never both. Unlike serve
// it does not create that file: a state folder where the host never ran gives kUsage.
int runMarks(const QStringList &args)
{
    std::map<QString, QString> opts;
    QString problem;
    if (!readOptions(args, { QStringLiteral("--state"), QStringLiteral("--database") }, {}, opts, problem))
        return usage(problem);
    if (opts.count(QStringLiteral("--state")) && opts.count(QStringLiteral("--database")))
        return usage(QStringLiteral("marks reads either --state or --database"));
    std::optional<DatabaseAddress> address;
    if (opts.count(QStringLiteral("--database"))) {
        address = DatabaseAddress::fromUrl(opts[QStringLiteral("--database")], &problem);
        if (!address)
            return usage(QStringLiteral("--database: %1").arg(problem));
    } else {
        const QString state
            = opts.count(QStringLiteral("--state")) ? opts[QStringLiteral("--state")] : defaultState();
        const QString path = state + QStringLiteral("/catalog.sqlite");
        if (!QFile::exists(path)) {
            err(QStringLiteral("no mark database in %1 (has the host run there?)").arg(state));
            return kUsage;
        }
        address = DatabaseAddress::sqliteFile(path);
    }
    MarkStore store(*address);
    if (!store.isOpen()) {
        err(QStringLiteral("cannot open the database: %1").arg(store.error()));
        return kInvalid;
    }
    const auto counts = store.countsByKind();
    out(QStringLiteral("marks per kind:"));
    if (counts.isEmpty())
        out(QStringLiteral("  (none)"));
    for (const auto &[kind, count] : counts)
        out(QStringLiteral("  %1 %2").arg(kind, -16).arg(count));
    out(QStringLiteral("last marks:"));
    // Each id and the title are printed only when the mark carries them; artistId is labelled
    // programme.
    for (const MarkStore::Mark &m : store.lastMarks(20)) {
        QString line = QStringLiteral("  %1  %2").arg(m.received.toString(Qt::ISODate)).arg(m.kind, -16);
        if (m.songId)
            line += QStringLiteral("  song %1").arg(*m.songId);
        if (m.albumId)
            line += QStringLiteral("  album %1").arg(*m.albumId);
        if (m.artistId)
            line += QStringLiteral("  programme %1").arg(*m.artistId);
        if (m.title)
            line += QStringLiteral("  \"%1\"").arg(*m.title);
        out(line);
    }
    return kOk;
}

} // namespace

// The first argument alone decides, before Qt has seen the command line, whether a GUI application
// is needed; every other command runs as a plain QCoreApplication.
int main(int argc, char *argv[])
{
    // Serving draws cover pictures, which needs fonts: a GUI application on
    // the offscreen platform, so no display is required.
    const bool serving = argc > 1 && qstrcmp(argv[1], "serve") == 0;
    // A platform the caller already set in QT_QPA_PLATFORM is kept.
    if (serving && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (serving)
        app = std::make_unique<QGuiApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return usage(QStringLiteral("no command given"));
    // Only the first argument is taken as the command, so --help is recognised only in that place.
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
    if (command == QLatin1String("serve"))
        return runServe(args);
    if (command == QLatin1String("marks"))
        return runMarks(args);
    return usage(QStringLiteral("unknown command: %1").arg(command));
}
