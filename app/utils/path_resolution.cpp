#include "path_resolution.h"

#include "config/deployment.h"

#include <QStringMatcher>

#include <algorithm>
#include <array>

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");

// The role values plus every text the rules test or insert that depends only
// on them, so a resolution concatenates nothing but what the address and the
// settings contribute.
struct Rules
{
    PathRoles roles;

    QString httpsVerdell; // https:// + Verdell bucket host
    QString httpsBroadcaster; // https:// + broadcaster bucket host
    QString httpsDaily; // https:// + daily audio bucket host
    QString legacyVerdellRoot; // http:// + legacy Verdell media host + /
    QString legacyVerdellDev; // ... + dev/
    QString legacyVerdellDevotion; // ... + devotion/
    QString legacyVerdellDevotion2; // ... + Devotion/
    QString legacyCorvin; // http:// + legacy Corvin audio host
    QString legacyWebShared; // http:// + legacy broadcaster web host + /Template/Shared/
    QString legacyWebSongs; // ... + songs/audio/
    QString outsideRadioOthers; // http:// + outside radio media host + /downloads/others/
    QString broadcasterSite; // https:// + broadcaster site host
    QString broadcasterSiteSlash; // ... + /
    QString dailyHttpSlash; // http:// + daily audio bucket host + /
    QString wechatVoice; // https:// + WeChat voice host + /voice/getvoice?mediaid=

    QString broadcasterSlash; // broadcaster bucket host + /
    QString dailySlash; // daily audio bucket host + /
    QString verdellSlash; // Verdell bucket host + /
    QString outsideBibleSlash;
    QString verdellOld; // Verdell bucket host + /1%20Old%20Testament
    QString verdellNew; // Verdell bucket host + /2%20New%20Testament
    QString verdell2; // Verdell bucket host + /2
    QString verdell2Old; // Verdell bucket host + /2/1%20Old%20Testament
    QString verdell2New; // Verdell bucket host + /2/2%20New%20Testament
    QString verdellEsv; // Verdell bucket host + /bible/esv_audio
    QString xinyiben; // XinYiBen bucket host + /XinYiBen
    QString auralis; // Auralis bucket host + /Auralis

    // Finders for the texts the host mapping looks for anywhere in an
    // address. Qt's plain search steps through every character; these skip
    // ahead by the text's length, and a list of thousands of addresses runs
    // each of them.
    QStringMatcher findBroadcasterSlash, findDailySlash, findVerdellSlash, findVerdellOld, findVerdellNew,
        findVerdell2Old, findVerdell2New, findVerdellEsv, findOutsideBibleSlash, findXinyiben, findAuralis;
    QStringMatcher findBroadcasterHost, findDailyHost, findVerdellHost, findVerdell2, findOutsideBibleHost;

    // Hosts the legacy rules start with: an address whose host is none of
    // them can skip the eighteen prefix tests.
    struct LegacyHost
    {
        QString schemeAndHost; // "http://host"
        bool exact = true; // the prefix goes on with "/" after the host
    };
    QList<LegacyHost> legacyHosts;
    bool legacyFilter = true; // false when a prefix has no "scheme://host"

    void addLegacyPrefix(const QString &prefix)
    {
        const qsizetype scheme = prefix.indexOf(QLatin1String("://"));
        if (scheme <= 0) {
            legacyFilter = false;
            return;
        }
        const qsizetype slash = prefix.indexOf(QLatin1Char('/'), scheme + 3);
        const LegacyHost host { slash < 0 ? prefix : prefix.left(slash), slash >= 0 };
        for (const LegacyHost &known : legacyHosts)
            if (known.schemeAndHost == host.schemeAndHost && known.exact == host.exact)
                return;
        legacyHosts.append(host);
    }

    explicit Rules(const PathRoles &r)
        : roles(r)
    {
        httpsVerdell = kHttps + r.verdellBucketHost;
        httpsBroadcaster = kHttps + r.broadcasterBucketHost;
        httpsDaily = kHttps + r.dailyAudioBucketHost;
        legacyVerdellRoot = kHttp + r.legacyVerdellMediaHost + QLatin1String("/");
        legacyVerdellDev = legacyVerdellRoot + QLatin1String("dev/");
        legacyVerdellDevotion = legacyVerdellRoot + QLatin1String("devotion/");
        legacyVerdellDevotion2 = legacyVerdellRoot + QLatin1String("Devotion/");
        legacyCorvin = kHttp + r.legacyCorvinAudioHost;
        legacyWebShared = kHttp + r.legacyBroadcasterWebHost + QLatin1String("/Template/Shared/");
        legacyWebSongs = legacyWebShared + QLatin1String("songs/audio/");
        outsideRadioOthers = kHttp + r.outsideRadioMediaHost + QLatin1String("/downloads/others/");
        broadcasterSite = kHttps + r.broadcasterSiteHost;
        broadcasterSiteSlash = broadcasterSite + QLatin1String("/");
        dailyHttpSlash = kHttp + r.dailyAudioBucketHost + QLatin1String("/");
        wechatVoice = kHttps + r.wechatVoiceHost + QLatin1String("/voice/getvoice?mediaid=");

        broadcasterSlash = r.broadcasterBucketHost + QLatin1String("/");
        dailySlash = r.dailyAudioBucketHost + QLatin1String("/");
        verdellSlash = r.verdellBucketHost + QLatin1String("/");
        outsideBibleSlash = r.outsideBibleAudioHost + QLatin1String("/");
        verdellOld = r.verdellBucketHost + QLatin1String("/1%20Old%20Testament");
        verdellNew = r.verdellBucketHost + QLatin1String("/2%20New%20Testament");
        verdell2 = r.verdellBucketHost + QLatin1String("/2");
        verdell2Old = verdell2 + QLatin1String("/1%20Old%20Testament");
        verdell2New = verdell2 + QLatin1String("/2%20New%20Testament");
        verdellEsv = r.verdellBucketHost + QLatin1String("/bible/esv_audio");
        xinyiben = r.xinyibenBucketHost + QLatin1String("/XinYiBen");
        auralis = r.auralisBucketHost + QLatin1String("/Auralis");

        findBroadcasterSlash.setPattern(broadcasterSlash);
        findDailySlash.setPattern(dailySlash);
        findVerdellSlash.setPattern(verdellSlash);
        findVerdellOld.setPattern(verdellOld);
        findVerdellNew.setPattern(verdellNew);
        findVerdell2Old.setPattern(verdell2Old);
        findVerdell2New.setPattern(verdell2New);
        findVerdellEsv.setPattern(verdellEsv);
        findOutsideBibleSlash.setPattern(outsideBibleSlash);
        findXinyiben.setPattern(xinyiben);
        findAuralis.setPattern(auralis);
        findBroadcasterHost.setPattern(r.broadcasterBucketHost);
        findDailyHost.setPattern(r.dailyAudioBucketHost);
        findVerdellHost.setPattern(r.verdellBucketHost);
        findVerdell2.setPattern(verdell2);
        findOutsideBibleHost.setPattern(r.outsideBibleAudioHost);

        for (const QString *prefix : std::initializer_list<const QString *> { &r.mirrorDevotionSnapshot, &legacyVerdellDev, &legacyVerdellDevotion,
                 &legacyVerdellDevotion2, &r.mirrorMessageSnapshot, &r.mirrorEsvSnapshot,
                 &r.mirrorVerdellBibleSnapshot, &r.broadcasterDpPrefix2016, &r.broadcasterDpPrefix2015,
                 &r.mirrorRadioPrefix, &legacyCorvin, &legacyWebSongs, &r.mirrorOrbisAlbumPrefix,
                 &outsideRadioOthers, &r.mirrorAlbumPrefix, &r.mirrorKesotgSnapshot, &broadcasterSiteSlash,
                 &dailyHttpSlash })
            addLegacyPrefix(*prefix);
    }

    // Whether some legacy prefix can start this address. A prefix that goes
    // on with "/" after its host needs the same host; one that ends within
    // the host needs a host that starts with it.
    bool mayBeLegacy(const QString &a) const
    {
        if (!legacyFilter)
            return true;
        const qsizetype scheme = a.indexOf(QLatin1String("://"));
        if (scheme <= 0)
            return false;
        const qsizetype slash = a.indexOf(QLatin1Char('/'), scheme + 3);
        const QStringView schemeAndHost = QStringView(a).left(slash < 0 ? a.size() : slash);
        for (const LegacyHost &host : legacyHosts) {
            if (host.exact ? schemeAndHost == host.schemeAndHost : schemeAndHost.startsWith(host.schemeAndHost))
                return true;
        }
        return false;
    }
};

const Rules &rules()
{
    static const Rules r(PathRoles::instance());
    return r;
}

// Replaces the first occurrence of x only.
QString replaceFirst(const QString &s, const QString &x, const QString &y)
{
    const qsizetype i = s.indexOf(x);
    if (i < 0)
        return s;
    QString out;
    out.reserve(s.size() - x.size() + y.size());
    out.append(QStringView(s).left(i));
    out.append(y);
    out.append(QStringView(s).mid(i + x.size()));
    return out;
}

bool has(const QString &s, const QStringMatcher &x)
{
    return x.indexIn(s) >= 0;
}

// replaceFirst with a prepared finder.
QString replaceFirst(const QString &s, const QStringMatcher &x, const QString &y)
{
    const qsizetype i = x.indexIn(s);
    if (i < 0)
        return s;
    const qsizetype n = x.pattern().size();
    QString out;
    out.reserve(s.size() - n + y.size());
    out.append(QStringView(s).left(i));
    out.append(y);
    out.append(QStringView(s).mid(i + n));
    return out;
}

QString replacePrefix(const QString &s, qsizetype prefixLength, const QString &y)
{
    QString out;
    out.reserve(s.size() - prefixLength + y.size());
    out.append(y);
    out.append(QStringView(s).mid(prefixLength));
    return out;
}

// The head is everything before the last "/"; "/" + file name stays.
QString replaceHead(const QString &s, const QString &head)
{
    const qsizetype k = s.lastIndexOf(QLatin1Char('/'));
    if (k < 0)
        return s; // every rule that calls this has tested a prefix with a "/"
    QString out;
    out.reserve(head.size() + s.size() - k);
    out.append(head);
    out.append(QStringView(s).mid(k));
    return out;
}

constexpr qint64 kDaySpanMs = 120LL * 24 * 60 * 60 * 1000;

// yymmdd as a date of this century; invalid when it is not six ASCII
// digits or not a calendar date.
QDate parseDay(QStringView d)
{
    if (d.size() != 6)
        return {};
    int digits[6];
    for (int i = 0; i < 6; ++i) {
        const char16_t c = d[i].unicode();
        if (c < u'0' || c > u'9')
            return {};
        digits[i] = c - u'0';
    }
    return QDate(2000 + digits[0] * 10 + digits[1], digits[2] * 10 + digits[3], digits[4] * 10 + digits[5]);
}

// The first day whose local midnight lies strictly after the moment
// 120 × 24 hours before now. Local midnights only grow with the date, so
// "recent" is a date comparison against this day.
QDate firstRecentDay(const QDateTime &now)
{
    const QDateTime cutoff = now.addSecs(-kDaySpanMs / 1000);
    QDate day = cutoff.toLocalTime().date();
    // At most two steps: the cutoff's own day, or the one after it.
    while (QDateTime(day, QTime(0, 0)) <= cutoff)
        day = day.addDays(1);
    return day;
}

// Judging a day against the current time needs local time, and every local
// time conversion asks the C library for the time zone (a file status call
// each time). A list of thousands of daily episodes would pay that per
// episode, so the threshold day is kept per thread until the moment it
// moves on, and for a minute at most, so a change of time zone is seen.
bool isRecentDayNow(QStringView d)
{
    struct Cache
    {
        qint64 from = 0;
        qint64 until = -1;
        QDate firstRecent;
    };
    thread_local Cache cache;

    const QDate date = parseDay(d);
    if (!date.isValid())
        return false;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs < cache.from || nowMs >= cache.until) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
        cache.firstRecent = firstRecentDay(now);
        cache.from = nowMs;
        // The threshold moves on once now passes the threshold day's
        // midnight plus the span.
        const qint64 moves = QDateTime(cache.firstRecent, QTime(0, 0)).toMSecsSinceEpoch() + kDaySpanMs;
        cache.until = std::min(moves, nowMs + 60 * 1000);
    }
    return date >= cache.firstRecent;
}

QString dailyRule(const QString &a, const CdnSettings &cdn, const ResolveNow &now)
{
    const Rules &R = rules();
    const qsizetype length = a.size();
    const qsizetype k = a.lastIndexOf(QLatin1Char('/'));
    // The file name is code + yymmdd + a four-character extension; without
    // room for the date and extension there is no code to take.
    if (length - 10 < k + 1)
        throw PathResolutionError("daily audio file name shorter than ten characters: " + a.toStdString());
    if (cdn.audio == R.roles.dailyAudioBucketHost)
        return a;
    const QString code = a.mid(k + 1, length - 10 - (k + 1));
    const QString &folder = R.roles.mergedCodes.contains(code) ? R.roles.mergedFolder
        : code == R.roles.remappedCode                         ? R.roles.remappedFolder
                                                               : code;
    const QStringView date = QStringView(a).mid(length - 10, 6);
    const bool recent = now ? checkAfterDaySpan(date, *now) : isRecentDayNow(date);
    const QString &host = recent ? cdn.recentAudio : cdn.audio;
    return replaceFirst(a, R.findDailyHost, host + QLatin1Char('/') + folder);
}

constexpr std::array<bool, 128> uriKeepTable()
{
    std::array<bool, 128> keep {};
    for (int c = 'a'; c <= 'z'; ++c)
        keep[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        keep[c] = true;
    for (int c = '0'; c <= '9'; ++c)
        keep[c] = true;
    for (char c : std::string_view("-_.!~*'();,/?:&=+$@#"))
        keep[static_cast<unsigned char>(c)] = true;
    return keep;
}
constexpr std::array<bool, 128> kUriKeep = uriKeepTable();

} // namespace

PathRoles PathRoles::fromDeployment()
{
    PathRoles r;
    r.verdellBucketHost = Deployment::value("verdell-bucket-host");
    r.broadcasterBucketHost = Deployment::value("broadcaster-bucket-host");
    r.dailyAudioBucketHost = Deployment::value("daily-audio-bucket-host");
    r.outsideBibleAudioHost = Deployment::value("outside-bible-audio-host");
    r.xinyibenBucketHost = Deployment::value("xinyiben-bucket-host");
    r.auralisBucketHost = Deployment::value("auralis-bucket-host");
    r.wechatVoiceHost = Deployment::value("wechat-voice-host");
    r.legacyMirrorRoot = Deployment::value("legacy-mirror-root");
    r.legacyVerdellMediaHost = Deployment::value("legacy-verdell-media-host");
    r.legacyBroadcasterAudioHost = Deployment::value("legacy-broadcaster-audio-host");
    r.legacyCorvinAudioHost = Deployment::value("legacy-corvin-audio-host");
    r.legacyBroadcasterWebHost = Deployment::value("legacy-broadcaster-web-host");
    r.outsideRadioMediaHost = Deployment::value("outside-radio-media-host");
    r.broadcasterSiteHost = Deployment::value("broadcaster-site-host");

    r.mirrorDevotionSnapshot = Deployment::value("mirror-devotion-snapshot");
    r.mirrorMessageSnapshot = Deployment::value("mirror-message-snapshot");
    r.mirrorEsvSnapshot = Deployment::value("mirror-esv-snapshot");
    r.mirrorVerdellBibleSnapshot = Deployment::value("mirror-verdell-bible-snapshot");
    r.mirrorRadioPrefix = Deployment::value("mirror-radio-prefix");
    r.mirrorOrbisAlbumPrefix = Deployment::value("mirror-orbisalbum-prefix");
    r.mirrorAlbumPrefix = Deployment::value("mirror-album-prefix");
    r.mirrorKesotgSnapshot = Deployment::value("mirror-kesotg-snapshot");
    r.broadcasterDpPrefix2016 = Deployment::value("broadcaster-dp-prefix-2016");
    r.broadcasterDpPrefix2015 = Deployment::value("broadcaster-dp-prefix-2015");
    r.broadcasterRemappedPrefix = Deployment::value("broadcaster-remapped-prefix");

    r.mergedCodes = Deployment::list("merged-codes");
    r.mergedFolder = Deployment::value("merged-folder");
    r.remappedCode = Deployment::value("remapped-code");
    r.remappedFolder = Deployment::value("remapped-folder");
    return r;
}

const PathRoles &PathRoles::instance()
{
    static const PathRoles r = fromDeployment();
    return r;
}

QString rewriteLegacyPath(const QString &a)
{
    const Rules &R = rules();
    const PathRoles &r = R.roles;

    if (!R.mayBeLegacy(a))
        return a;

    if (a.startsWith(r.mirrorDevotionSnapshot))
        return replacePrefix(a, r.mirrorDevotionSnapshot.size(), R.httpsVerdell + QLatin1String("/edzj/"));
    if (a.startsWith(R.legacyVerdellDev) || a.startsWith(R.legacyVerdellDevotion)
        || a.startsWith(R.legacyVerdellDevotion2))
        return replaceFirst(a, R.legacyVerdellRoot, R.httpsVerdell + QLatin1Char('/'));
    if (a.startsWith(r.mirrorMessageSnapshot))
        return replacePrefix(a, r.mirrorMessageSnapshot.size(), R.httpsVerdell + QLatin1String("/Message/"));
    if (a.startsWith(r.mirrorEsvSnapshot))
        return replacePrefix(a, r.mirrorEsvSnapshot.size(), R.httpsVerdell + QLatin1String("/bible/"));
    if (a.startsWith(r.mirrorVerdellBibleSnapshot))
        return replacePrefix(a, r.mirrorVerdellBibleSnapshot.size(), R.httpsVerdell + QLatin1Char('/'));
    if (a.startsWith(r.broadcasterDpPrefix2016) || a.startsWith(r.broadcasterDpPrefix2015))
        return replaceHead(a, R.httpsBroadcaster + QLatin1String("/dp"));
    if (a.startsWith(r.mirrorRadioPrefix)) {
        if (a.contains(QLatin1String("mm20")))
            return replaceHead(a, R.httpsBroadcaster + QLatin1String("/mm"));
        return replaceHead(a, R.httpsDaily);
    }
    if (a.startsWith(R.legacyCorvin))
        return replaceHead(a, R.httpsVerdell + QLatin1String("/CRVN"));
    if (a.startsWith(R.legacyWebSongs))
        return replaceFirst(a, R.legacyWebShared, R.httpsVerdell + QLatin1Char('/'));
    if (a.startsWith(r.mirrorOrbisAlbumPrefix)) {
        const QStringList s = a.split(QLatin1Char('/'));
        if (s.size() < 2)
            return a;
        return replaceHead(a, R.httpsVerdell + QLatin1String("/OrbisAlbum/") + s[s.size() - 2]);
    }
    if (a.startsWith(R.outsideRadioOthers))
        return replacePrefix(a, R.outsideRadioOthers.size(), R.httpsVerdell + QLatin1Char('/'));
    if (a.startsWith(r.mirrorAlbumPrefix)) {
        // Drops the snapshot folder; only matches when exactly one folder
        // follows it, otherwise the computed text is not in the address.
        const QStringList s = a.split(QLatin1Char('/'));
        const qsizetype n = s.size();
        if (n < 4)
            return a;
        return replaceFirst(a, r.legacyMirrorRoot + s[n - 4] + QLatin1Char('/') + s[n - 3] + QLatin1Char('/'),
            R.httpsVerdell + QLatin1Char('/') + s[n - 4] + QLatin1Char('/'));
    }
    if (a.startsWith(r.mirrorKesotgSnapshot))
        return replacePrefix(a, r.mirrorKesotgSnapshot.size(), R.httpsVerdell + QLatin1String("/kesotg/"));
    if (a.startsWith(R.broadcasterSiteSlash)) {
        if (a.contains(QLatin1String("wlm")))
            return replaceFirst(a, R.broadcasterSite, R.httpsBroadcaster);
        return replaceHead(a, R.httpsDaily);
    }
    if (a.startsWith(R.dailyHttpSlash))
        return replaceHead(a, R.httpsDaily);
    return a;
}

QString encodeFullUri(const QString &address)
{
    bool clean = true;
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (u >= 128 || !kUriKeep[u]) {
            clean = false;
            break;
        }
    }
    if (clean)
        return address;

    static constexpr char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = address.toUtf8();
    QString out;
    out.reserve(utf8.size() * 3);
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 128 && kUriKeep[b]) {
            out.append(QLatin1Char(char(b)));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(hex[b >> 4]));
            out.append(QLatin1Char(hex[b & 0xF]));
        }
    }
    return out;
}

QString resolveSongPath(
    const QString &path, const std::optional<QString> &wx, const CdnSettings &cdn, const ResolveNow &now)
{
    // A WeChat voice id replaces the stored address altogether, so the
    // rewrite and encoding of the stored one would be thrown away.
    if (wx)
        return getPathFromCdnConfig(rules().wechatVoice + *wx, cdn, now);
    return getPathFromCdnConfig(encodeFullUri(rewriteLegacyPath(path)), cdn, now);
}

QString getPathFromCdnConfig(const QString &a, const CdnSettings &cdn, const ResolveNow &now)
{
    const Rules &R = rules();
    const PathRoles &r = R.roles;

    if (has(a, R.findBroadcasterSlash))
        return replaceFirst(replaceFirst(a, R.findBroadcasterHost, cdn.wlmAudio), kHttp, kHttps);
    if (has(a, R.findDailySlash))
        return dailyRule(a, cdn, now);

    // Rules 3 to 6 all need the Verdell bucket host followed by "/", so one
    // scan decides whether any of them can match.
    if (has(a, R.findVerdellSlash)) {
        // The Bible rules (here and below) look at albumAudio, not
        // bibleAudio: while albums are still served from the Verdell bucket
        // the Bibles are too.
        const bool albumsOnVerdell = cdn.albumAudio == r.verdellBucketHost;
        if (has(a, R.findVerdellOld) || has(a, R.findVerdellNew))
            return albumsOnVerdell
                ? a
                : replaceFirst(a, R.findVerdellHost, cdn.bibleAudio + QLatin1String("/Bibles/VDL1"));
        if (has(a, R.findVerdell2Old) || has(a, R.findVerdell2New))
            return albumsOnVerdell
                ? a
                : replaceFirst(a, R.findVerdell2, cdn.bibleAudio + QLatin1String("/Bibles/VDL2"));
        if (has(a, R.findVerdellEsv))
            return albumsOnVerdell
                ? a
                : replaceFirst(a, R.findVerdellEsv, cdn.bibleAudio + QLatin1String("/Bibles/ESV"));
        return replaceFirst(a, R.findVerdellHost, cdn.albumAudio);
    }
    if (has(a, R.findOutsideBibleSlash))
        return replaceFirst(a, R.findOutsideBibleHost, cdn.albumAudio);
    const bool albumsOnVerdell = cdn.albumAudio == r.verdellBucketHost;
    if (has(a, R.findXinyiben))
        return albumsOnVerdell
            ? a
            : replaceFirst(a, R.findXinyiben, cdn.bibleAudio + QLatin1String("/Bibles/XinYiBen"));
    if (has(a, R.findAuralis))
        return albumsOnVerdell
            ? a
            : replaceFirst(a, R.findAuralis, cdn.bibleAudio + QLatin1String("/Bibles/Auralis"));
    if (a.startsWith(r.broadcasterRemappedPrefix)) {
        const QString daily = replaceHead(a, R.httpsDaily);
        if (cdn.audio == r.dailyAudioBucketHost)
            return daily;
        return replaceFirst(daily, r.dailyAudioBucketHost, cdn.audio + QLatin1Char('/') + r.remappedFolder);
    }
    return a;
}

bool checkAfterDaySpan(QStringView d, const QDateTime &now)
{
    // "20" + yy + "-" + mm + "-" + dd must be a calendar date written with
    // exactly four, two and two digits; anything else is not a date.
    if (!now.isValid())
        return false;
    const QDate date = parseDay(d);
    if (!date.isValid())
        return false;
    return date >= firstRecentDay(now);
}
