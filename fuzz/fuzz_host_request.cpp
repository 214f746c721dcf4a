// The catalogue host's request decision on arbitrary requests. Input: lines
// "host", "method", "target" (path, "?" query), "Range header", "file size";
// missing lines are empty. Checks, beyond "no crash": a catalogue file is
// always a plain .json file right inside albums/ or songs/ under the root;
// only served hosts are routed; a POST reaches only the services that take
// one; a refusal has an error status; a range lies within the file.

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/global_cdn_config.h"
#include "request_decision.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Request target bytes as the server hands them on: bytes outside ASCII
// percent-encoded.
QString targetText(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("%%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

const HostConfig &layout()
{
    static const HostConfig c = [] {
        HostConfig c = HostConfig::of(CdnSettings::defaults(), QStringLiteral("/srv/lumora/catalog"));
        // Any .mp3 and any voice id is an episode, so those routes are reached.
        c.hasAudio = [](const QString &key) {
            return key.endsWith(QLatin1String(".mp3")) || key.contains(QLatin1String("?mediaid="));
        };
        c.hasImage = [](const QString &path) { return !path.contains(QLatin1String("missing")); };
        return c;
    }();
    return c;
}

void checkFile(const RequestDecision &d, const HostConfig &c)
{
    const QString root = QDir::cleanPath(c.root);
    const QString file = QDir::cleanPath(d.target);
    check(file == d.target);
    bool inside = false;
    for (const char *folder : { "/albums/", "/songs/" }) {
        const QString prefix = root + QLatin1String(folder);
        if (!file.startsWith(prefix))
            continue;
        const QString name = file.mid(prefix.size());
        inside = !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String("..")
            && name.endsWith(QLatin1String(".json"))
            && d.cacheKey == QString::fromLatin1(folder).mid(1) + name;
    }
    check(inside);
}

void checkDecision(const HostRequest &r, const RequestDecision &d, const HostConfig &c)
{
    using Route = RequestDecision::Route;
    if (d.route == Route::Refuse) {
        check(d.status >= 400 && d.status < 600 && !d.text.isEmpty());
        check((d.status == 405) == !d.allow.isEmpty());
        return;
    }
    check(d.status == 200);
    check(c.hostNames.contains(r.host));
    check(r.method == "GET" || r.method == "HEAD" || r.method == "POST");
    if (r.method == "POST")
        check(d.route == Route::Mark || d.route == Route::ShortLink);
    switch (d.route) {
    case Route::CatalogueFile:
        checkFile(d, c);
        break;
    case Route::Configuration:
        check(d.target == QLatin1String("/qvsn-cdn-r2.json") || d.target == QLatin1String("/qvsn-cdn-r2-version.json"));
        break;
    case Route::Image:
        check(d.target.startsWith(QLatin1Char('/')) && !d.target.contains(QLatin1String("..")));
        check(d.target.endsWith(QLatin1String(".png")) || d.target.endsWith(QLatin1String(".jpg"))
            || d.target.endsWith(QLatin1String(".jpeg")));
        break;
    case Route::WebPage:
        check(!d.target.contains(QLatin1String("..")));
        break;
    case Route::Audio:
        check(c.hasAudio(d.target) && d.target.startsWith(r.host));
        break;
    case Route::Live:
        check(r.host == c.liveHost && r.path == c.livePath);
        break;
    default:
        break;
    }
}

void checkRange(const QByteArray &header, qint64 size)
{
    const ByteRange range = decideRange(header, size);
    switch (range.kind) {
    case ByteRange::Kind::Whole:
        break;
    case ByteRange::Kind::Part:
        check(!header.trimmed().isEmpty());
        check(range.first >= 0 && range.first <= range.last && range.last < size);
        break;
    case ByteRange::Kind::Unsatisfiable:
        check(!header.trimmed().isEmpty());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> lines = input.split('\n');
    const auto line = [&lines](qsizetype i) { return lines.value(i); };

    HostRequest r;
    r.host = QString::fromUtf8(line(0)).trimmed().toLower();
    r.method = line(1);
    QByteArray target = line(2);
    if (const qsizetype hash = target.indexOf('#'); hash >= 0)
        target.truncate(hash);
    if (const qsizetype q = target.indexOf('?'); q >= 0) {
        r.query = targetText(target.mid(q + 1));
        target.truncate(q);
    }
    r.path = targetText(target);
    const HostConfig &c = layout();
    checkDecision(r, decideRequest(r, c), c);

    // Sizes up to a terabyte, from the last line.
    bool ok = false;
    const qint64 fileSize = std::clamp<qint64>(line(4).trimmed().toLongLong(&ok), 0, 1LL << 40);
    checkRange(line(3), ok ? fileSize : 0);
    return 0;
}
