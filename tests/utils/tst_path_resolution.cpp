/*
 * Checks the path resolution functions. rewriteLegacyPath turns stored legacy addresses into
 * current bucket addresses, and getPathFromCdnConfig maps bucket hosts onto the configured CDN
 * hosts. resolveSongPath chains those steps with encodeFullUri, or replaces the address with a
 * voice URL. checkAfterDaySpan decides whether a daily file date is recent. Host mapping and song
 * rows carry a Variant that settingsFor turns into CdnSettings, plus a fixed now so date decisions
 * repeat. Expected addresses are assembled from PathRoles, so only the shape of each rule is
 * pinned and not the deployment's values, whose completeness the last slot checks.
 */
#include <QtTest>

#include "config/global_cdn_config.h"
#include "utils/path_resolution.h"

// Addresses are built from the deployment's role values, so the cases hold
// for any deployment file the app is built with.

namespace {

// Picks the CdnSettings a data row runs under. Rows store it as int, and settingsFor switches on
// that int.
enum Variant {
    Fake, // AU/RE/AL/BI/WL: no setting equals a bucket host
    AlbumsOnVerdell, // albumAudio = Verdell bucket host
    DailyOnBucket, // audio = daily audio bucket host
    BibleOnVerdell, // bibleAudio = Verdell bucket host, albumAudio still AL
};

const PathRoles &roles()
{
    return PathRoles::instance();
}

// Starts from the defaults and overrides all five audio hosts with .test names, then puts a bucket
// host into one setting per variant. albumAudio carries an /album path, and expected results keep
// it, e.g. a Verdell /songs/a.mp3 becomes al.test/album/songs/a.mp3.
CdnSettings settingsFor(int variant)
{
    CdnSettings s = CdnSettings::defaults();
    s.audio = QStringLiteral("au.test");
    s.recentAudio = QStringLiteral("re.test");
    s.albumAudio = QStringLiteral("al.test/album");
    s.bibleAudio = QStringLiteral("bi.test");
    s.wlmAudio = QStringLiteral("wl.test");
    switch (variant) {
    case AlbumsOnVerdell:
        s.albumAudio = roles().verdellBucketHost;
        break;
    case DailyOnBucket:
        s.audio = roles().dailyAudioBucketHost;
        break;
    case BibleOnVerdell:
        s.bibleAudio = roles().verdellBucketHost;
        break;
    // Fake and any value outside the enum keep the .test hosts.
    default:
        break;
    }
    return s;
}

// 2024-03-15 10:00 local time.
QDateTime fixedNow()
{
    // The date rows rely on this value: 240301 is 14 days earlier, 231117 is 119 days earlier and
    // 231116 is 120 days earlier.
    return QDateTime(QDate(2024, 3, 15), QTime(10, 0));
}

// Joins scheme, host and a rest that must begin with a slash; no separator is added.
QString https(const QString &host, const QString &rest)
{
    return QStringLiteral("https://") + host + rest;
}
QString http(const QString &host, const QString &rest)
{
    return QStringLiteral("http://") + host + rest;
}

// V, B and D return the Verdell, broadcaster and daily audio bucket hosts from the shared roles.
QString V()
{
    return roles().verdellBucketHost;
}
QString B()
{
    return roles().broadcasterBucketHost;
}
QString D()
{
    return roles().dailyAudioBucketHost;
}

// The album repository folder name: the part of the album prefix after the
// mirror root, plus a suffix.
QString albumFolder()
{
    // mid drops legacyMirrorRoot's length from the front, which requires mirrorAlbumPrefix to
    // start with the root (deploymentRolesAreComplete checks this). The added X means rule A14 has
    // to match the album folder by prefix.
    return roles().mirrorAlbumPrefix.mid(roles().legacyMirrorRoot.size()) + QStringLiteral("X");
}

} // namespace

class TestPathResolution : public QObject
{
    Q_OBJECT

private slots:
    void legacyRewrite_data();
    void legacyRewrite();
    void hostMapping_data();
    void hostMapping();
    void songAddress_data();
    void songAddress();
    void fullUriEncoding_data();
    void fullUriEncoding();
    void shortDailyFileName_data();
    void shortDailyFileName();
    void daySpan_data();
    void daySpan();
    void daySpanCountsHoursNotCalendarDays();
    void deploymentRolesAreComplete();
};

void TestPathResolution::legacyRewrite_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    const PathRoles &r = roles();

    // The A labels name the rewrite rules. Rows marked unchanged show that a near miss returns the
    // input untouched, scheme included.
    QTest::newRow("A1 devotion snapshot")
        << r.mirrorDevotionSnapshot + "2019/d01.mp3" << https(V(), "/edzj/2019/d01.mp3");
    QTest::newRow("A2 /dev/") << http(r.legacyVerdellMediaHost, "/dev/a.mp3") << https(V(), "/dev/a.mp3");
    QTest::newRow("A2 /devotion/") << http(r.legacyVerdellMediaHost, "/devotion/2018/a.mp3")
                                   << https(V(), "/devotion/2018/a.mp3");
    QTest::newRow("A3 /Devotion/") << http(r.legacyVerdellMediaHost, "/Devotion/a.mp3")
                                   << https(V(), "/Devotion/a.mp3");
    QTest::newRow("A2/A3 other folder unchanged")
        << http(r.legacyVerdellMediaHost, "/other/a.mp3") << http(r.legacyVerdellMediaHost, "/other/a.mp3");
    // Folder names are compared case-sensitively, so /DEV/ misses rule A2.
    QTest::newRow("A2 case-sensitive")
        << http(r.legacyVerdellMediaHost, "/DEV/a.mp3") << http(r.legacyVerdellMediaHost, "/DEV/a.mp3");
    QTest::newRow("A4 message snapshot")
        << r.mirrorMessageSnapshot + "m/1.mp3" << https(V(), "/Message/m/1.mp3");
    QTest::newRow("A5 ESV snapshot") << r.mirrorEsvSnapshot + "esv_audio/01 Genesis/01.mp3"
                                     << https(V(), "/bible/esv_audio/01 Genesis/01.mp3");
    QTest::newRow("A6 Verdell Bible snapshot") << r.mirrorVerdellBibleSnapshot + "1 Old Testament/01/001.mp3"
                                               << https(V(), "/1 Old Testament/01/001.mp3");
    // The dp rules keep only the file name: the x/ folder after the 2016 prefix is dropped and the
    // file lands under /dp on the broadcaster bucket.
    QTest::newRow("A7 dp 2016") << r.broadcasterDpPrefix2016 + "x/dp160101.mp3"
                                << https(B(), "/dp/dp160101.mp3");
    QTest::newRow("A8 dp 2015") << r.broadcasterDpPrefix2015 + "dp150101.mp3"
                                << https(B(), "/dp/dp150101.mp3");
    // Radio paths split two ways: under an mm year folder they go to /mm on the broadcaster bucket
    // with the year folder dropped, while a daily name goes to the root of the daily bucket.
    QTest::newRow("A9 radio mm") << r.mirrorRadioPrefix + "18/mm2018/a.mp3" << https(B(), "/mm/a.mp3");
    QTest::newRow("A9 radio daily") << r.mirrorRadioPrefix + "18/xy180101.mp3" << https(D(), "/xy180101.mp3");
    // Corvin addresses keep only the last segment, under /CRVN, whatever folders come before it.
    QTest::newRow("A10 Corvin") << http(r.legacyCorvinAudioHost, "/x/y/c1.mp3") << https(V(), "/CRVN/c1.mp3");
    // The Corvin prefix ends within the host, so a longer host matches it
    // too; the quick host check in front of the rules must keep that.
    QTest::newRow("A10 Corvin, longer host") << http(r.legacyCorvinAudioHost + "2", "/x/c1.mp3")
                                             << https(V(), "/CRVN/c1.mp3");
    // A host not among the legacy ones, or an address with no scheme, is returned as is, even
    // though the path would match a rule.
    QTest::newRow("no legacy host") << https("elsewhere.invalid", "/dev/a.mp3") << https("elsewhere.invalid", "/dev/a.mp3");
    QTest::newRow("no scheme") << QStringLiteral("media.verdell.invalid/dev/a.mp3")
                               << QStringLiteral("media.verdell.invalid/dev/a.mp3");
    QTest::newRow("A11 web songs") << http(r.legacyBroadcasterWebHost, "/Template/Shared/songs/audio/s.mp3")
                                   << https(V(), "/songs/audio/s.mp3");
    QTest::newRow("A11 web other folder unchanged") << http(r.legacyBroadcasterWebHost,
        "/Template/Shared/other/s.mp3") << http(r.legacyBroadcasterWebHost, "/Template/Shared/other/s.mp3");
    QTest::newRow("A12 OrbisAlbum") << r.mirrorOrbisAlbumPrefix + "vol1/Hymns/h01.mp3"
                                    << https(V(), "/OrbisAlbum/Hymns/h01.mp3");
    QTest::newRow("A13 outside radio")
        << http(r.outsideRadioMediaHost, "/downloads/others/x/a.mp3") << https(V(), "/x/a.mp3");
    // A14 keeps the album folder, skips the 170101 date folder and allows exactly one folder below
    // it; with Grace/Sub no rule applies.
    QTest::newRow("A14 album, one folder") << r.legacyMirrorRoot + albumFolder() + "/170101/Grace/g1.mp3"
                                           << https(V(), "/" + albumFolder() + "/Grace/g1.mp3");
    QTest::newRow("A14 album, two folders unchanged") << r.legacyMirrorRoot + albumFolder()
            + "/170101/Grace/Sub/g1.mp3" << r.legacyMirrorRoot + albumFolder() + "/170101/Grace/Sub/g1.mp3";
    QTest::newRow("A15 kesotg snapshot")
        << r.mirrorKesotgSnapshot + "k/1.mp3" << https(V(), "/kesotg/k/1.mp3");
    // On the broadcaster site, /wlm paths keep their folders on the broadcaster bucket, while a
    // daily name under /radio moves to the daily bucket root.
    QTest::newRow("A16 site wlm") << https(r.broadcasterSiteHost, "/wlm/2024/a.mp3")
                                  << https(B(), "/wlm/2024/a.mp3");
    QTest::newRow("A16 site daily") << https(r.broadcasterSiteHost, "/radio/xy240301.mp3")
                                    << https(D(), "/xy240301.mp3");
    // A17 applies only to plain HTTP. It drops /old and switches to https; the same path over
    // https is left alone.
    QTest::newRow("A17 plain-HTTP daily bucket")
        << http(D(), "/old/xy230101.mp3") << https(D(), "/xy230101.mp3");
    QTest::newRow("A17 needs http") << https(D(), "/old/xy230101.mp3") << https(D(), "/old/xy230101.mp3");
    QTest::newRow("no rule") << QStringLiteral("https://elsewhere.test/a b.mp3")
                             << QStringLiteral("https://elsewhere.test/a b.mp3");
    // Upper-casing the snapshot prefix is enough to miss A1.
    QTest::newRow("prefix tests are case-sensitive")
        << r.mirrorDevotionSnapshot.toUpper() + "d.mp3" << r.mirrorDevotionSnapshot.toUpper() + "d.mp3";
    // An empty input comes back empty.
    QTest::newRow("empty") << QString() << QString();
}

void TestPathResolution::legacyRewrite()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(rewriteLegacyPath(stored), expected);
}

void TestPathResolution::hostMapping_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("expected");
    const PathRoles &r = roles();

    // B1 sends any broadcaster bucket address to the wlmAudio host over https. It is tried before
    // B2, even when the path names the daily bucket.
    QTest::newRow("B1 broadcaster, scheme to https")
        << http(B(), "/mm/a.mp3") << int(Fake) << https("wl.test", "/mm/a.mp3");
    QTest::newRow("B1 before B2") << https(B(), "/" + D() + "/xy240301.mp3") << int(Fake)
                                  << https("wl.test", "/" + D() + "/xy240301.mp3");

    // B2 picks recentAudio or audio by the six-digit date before .mp3, and inserts as a folder the
    // code that precedes the date. xy240301 is 14 days old, so it goes to re.test/xy/; xy230101 is
    // past 120 days, so it goes to au.test.
    QTest::newRow("B2 recent") << https(D(), "/xy240301.mp3") << int(Fake)
                               << https("re.test", "/xy/xy240301.mp3");
    QTest::newRow("B2 old") << https(D(), "/xy230101.mp3") << int(Fake)
                            << https("au.test", "/xy/xy230101.mp3");
    // A future date counts as recent, while a date part that is not six digits counts as old.
    QTest::newRow("B2 future") << https(D(), "/xy300101.mp3") << int(Fake)
                               << https("re.test", "/xy/xy300101.mp3");
    QTest::newRow("B2 date with letters")
        << https(D(), "/xyab0301.mp3") << int(Fake) << https("au.test", "/xy/xyab0301.mp3");
    // Codes in mergedCodes share mergedFolder, and remappedCode uses remappedFolder instead of the
    // code itself.
    QTest::newRow("B2 merged code") << https(D(), "/" + r.mergedCodes.last() + "240301.mp3") << int(Fake)
                                    << https("re.test",
                                           "/" + r.mergedFolder + "/" + r.mergedCodes.last() + "240301.mp3");
    QTest::newRow("B2 remapped code")
        << https(D(), "/" + r.remappedCode + "240301.mp3") << int(Fake)
        << https("re.test", "/" + r.remappedFolder + "/" + r.remappedCode + "240301.mp3");
    // A ten-character name has an empty code and gives a double slash; nine characters is an
    // error, tested in shortDailyFileName.
    QTest::newRow("B2 ten-character name")
        << https(D(), "/240301.mp3") << int(Fake) << https("re.test", "//240301.mp3");
    // Unlike A17, host mapping keeps http.
    QTest::newRow("B2 scheme kept") << http(D(), "/xy240301.mp3") << int(Fake)
                                    << http("re.test", "/xy/xy240301.mp3");
    // When audio already is the daily bucket, the address is returned unchanged, with no folder
    // inserted even for a recent date.
    QTest::newRow("B2 audio on bucket")
        << https(D(), "/xy240301.mp3") << int(DailyOnBucket) << https(D(), "/xy240301.mp3");
    // The daily bucket test runs before the Verdell one. The code comes only from the file name,
    // and the folder is inserted right after the host, ahead of the whole path.
    QTest::newRow("B2 before B6") << https(D(), "/" + V() + "/xy240301.mp3") << int(Fake)
                                  << https("re.test", "/xy/" + V() + "/xy240301.mp3");

    // B3 sends %20-encoded Testament paths on the Verdell bucket to bibleAudio under /Bibles/VDL1,
    // unless albumAudio is the Verdell bucket. Under BibleOnVerdell the path still gains
    // /Bibles/VDL1, on the Verdell host.
    QTest::newRow("B3 old testament") << https(V(), "/1%20Old%20Testament/01/001.mp3") << int(Fake)
                                      << https("bi.test", "/Bibles/VDL1/1%20Old%20Testament/01/001.mp3");
    QTest::newRow("B3 new testament") << https(V(), "/2%20New%20Testament/40/1.mp3") << int(Fake)
                                      << https("bi.test", "/Bibles/VDL1/2%20New%20Testament/40/1.mp3");
    QTest::newRow("B3 albums on Verdell")
        << https(V(), "/1%20Old%20Testament/01/001.mp3") << int(AlbumsOnVerdell)
        << https(V(), "/1%20Old%20Testament/01/001.mp3");
    QTest::newRow("B3 decided by albumAudio")
        << https(V(), "/1%20Old%20Testament/01/001.mp3") << int(BibleOnVerdell)
        << https(V(), "/Bibles/VDL1/1%20Old%20Testament/01/001.mp3");
    // A leading /2/ selects VDL2 and is itself dropped.
    QTest::newRow("B4 second edition") << https(V(), "/2/1%20Old%20Testament/01/001.mp3") << int(Fake)
                                       << https("bi.test", "/Bibles/VDL2/1%20Old%20Testament/01/001.mp3");
    QTest::newRow("B4 second edition NT") << https(V(), "/2/2%20New%20Testament/40/1.mp3") << int(Fake)
                                          << https("bi.test", "/Bibles/VDL2/2%20New%20Testament/40/1.mp3");
    QTest::newRow("B4 albums on Verdell")
        << https(V(), "/2/2%20New%20Testament/40/1.mp3") << int(AlbumsOnVerdell)
        << https(V(), "/2/2%20New%20Testament/40/1.mp3");
    // /bible/esv_audio becomes /Bibles/ESV; as with B3 and B4, nothing changes when albumAudio is
    // the Verdell bucket.
    QTest::newRow("B5 ESV") << https(V(), "/bible/esv_audio/01%20Genesis/01.mp3") << int(Fake)
                            << https("bi.test", "/Bibles/ESV/01%20Genesis/01.mp3");
    QTest::newRow("B5 albums on Verdell")
        << https(V(), "/bible/esv_audio/01%20Genesis/01.mp3") << int(AlbumsOnVerdell)
        << https(V(), "/bible/esv_audio/01%20Genesis/01.mp3");
    // B6 sends any other Verdell path to albumAudio, keeping path and scheme and prefixing the
    // setting's /album path.
    QTest::newRow("B6 Verdell") << https(V(), "/songs/a.mp3") << int(Fake)
                                << https("al.test/album", "/songs/a.mp3");
    QTest::newRow("B6 scheme kept") << http(V(), "/a.mp3") << int(Fake) << http("al.test/album", "/a.mp3");
    // The Bible rules match %20 literally, so a double-encoded %2520 path falls through to B6.
    QTest::newRow("B6 undecoded Bible") << https(V(), "/1%2520Old%2520Testament/x.mp3") << int(Fake)
                                        << https("al.test/album", "/1%2520Old%2520Testament/x.mp3");
    QTest::newRow("B7 outside Bible")
        << https(r.outsideBibleAudioHost, "/gen/1.mp3") << int(Fake) << https("al.test/album", "/gen/1.mp3");
    // B8 and B9 move only their own top folder under /Bibles on bibleAudio; other folders stay, as
    // does everything when albumAudio is the Verdell bucket.
    QTest::newRow("B8 XinYiBen") << https(r.xinyibenBucketHost, "/XinYiBen/01/1.mp3") << int(Fake)
                                 << https("bi.test", "/Bibles/XinYiBen/01/1.mp3");
    QTest::newRow("B8 albums on Verdell")
        << https(r.xinyibenBucketHost, "/XinYiBen/01/1.mp3") << int(AlbumsOnVerdell)
        << https(r.xinyibenBucketHost, "/XinYiBen/01/1.mp3");
    QTest::newRow("B8 other folder unchanged") << https(r.xinyibenBucketHost, "/other/1.mp3") << int(Fake)
                                               << https(r.xinyibenBucketHost, "/other/1.mp3");
    QTest::newRow("B9 Auralis") << https(r.auralisBucketHost, "/Auralis/01/1.mp3") << int(Fake)
                                << https("bi.test", "/Bibles/Auralis/01/1.mp3");
    QTest::newRow("B9 albums on Verdell")
        << https(r.auralisBucketHost, "/Auralis/01/1.mp3") << int(AlbumsOnVerdell)
        << https(r.auralisBucketHost, "/Auralis/01/1.mp3");
    // B10 drops the year folder after the remapped prefix and files the name under remappedFolder
    // on audio. When audio is the daily bucket, the file goes to that bucket's root instead.
    QTest::newRow("B10 remapped programme") << r.broadcasterRemappedPrefix + "/2024/rc240301.mp3" << int(Fake)
                                            << https("au.test", "/" + r.remappedFolder + "/rc240301.mp3");
    QTest::newRow("B10 audio on bucket") << r.broadcasterRemappedPrefix + "/2024/rc240301.mp3"
                                         << int(DailyOnBucket) << https(D(), "/rc240301.mp3");
    QTest::newRow("no rule") << QStringLiteral("https://elsewhere.test/a b.mp3") << int(Fake)
                             << QStringLiteral("https://elsewhere.test/a b.mp3");
}

void TestPathResolution::hostMapping()
{
    QFETCH(QString, address);
    QFETCH(int, variant);
    QFETCH(QString, expected);
    QCOMPARE(getPathFromCdnConfig(address, settingsFor(variant), fixedNow()), expected);
}

void TestPathResolution::songAddress_data()
{
    QTest::addColumn<QString>("stored");
    // nullopt keeps the address; any value, even an empty one, replaces it.
    QTest::addColumn<std::optional<QString>>("wx");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("expected");
    const PathRoles &r = roles();
    const std::optional<QString> noWx;

    // Each row runs the full chain: legacy rewrite, encoding, then host mapping.
    QTest::newRow("daily recent") << https(D(), "/xy240301.mp3") << noWx << int(Fake)
                                  << https("re.test", "/xy/xy240301.mp3");
    // A17 switches the address to https and drops /old, then B2 finds 230101 old and picks
    // au.test.
    QTest::newRow("daily old via A17")
        << http(D(), "/old/xy230101.mp3") << noWx << int(Fake) << https("au.test", "/xy/xy230101.mp3");
    // The snapshot rewrite leaves a plain space, encoding turns it into %20, and B5 then sends the
    // file to bibleAudio.
    QTest::newRow("ESV") << r.mirrorEsvSnapshot + "esv_audio/01 Genesis/01.mp3" << noWx << int(Fake)
                         << https("bi.test", "/Bibles/ESV/01%20Genesis/01.mp3");
    QTest::newRow("Verdell Bible") << r.mirrorVerdellBibleSnapshot + "1 Old Testament/01/001.mp3" << noWx
                                   << int(Fake)
                                   << https("bi.test", "/Bibles/VDL1/1%20Old%20Testament/01/001.mp3");
    // The volume folder is dropped by the OrbisAlbum rewrite, and B6 moves the result to
    // albumAudio.
    QTest::newRow("OrbisAlbum") << r.legacyMirrorRoot + "OrbisAlbum/vol1/Hymns/h01.mp3" << noWx << int(Fake)
                                << https("al.test/album", "/OrbisAlbum/Hymns/h01.mp3");
    QTest::newRow("album repository")
        << r.legacyMirrorRoot + albumFolder() + "/170101/Grace/g1.mp3" << noWx << int(Fake)
        << https("al.test/album", "/" + albumFolder() + "/Grace/g1.mp3");
    // Rewritten onto the broadcaster bucket, the file then goes to wlmAudio through B1.
    QTest::newRow("dp 2016") << r.broadcasterDpPrefix2016 + "dp160101.mp3" << noWx << int(Fake)
                             << https("wl.test", "/dp/dp160101.mp3");
    QTest::newRow("site wlm") << https(r.broadcasterSiteHost, "/wlm/2024/a.mp3") << noWx << int(Fake)
                              << https("wl.test", "/wlm/2024/a.mp3");
    QTest::newRow("wx replaces the address")
        << https(V(), "/x.mp3") << std::optional<QString>("M123") << int(Fake)
        << https(r.wechatVoiceHost, "/voice/getvoice?mediaid=M123");
    // The media id is inserted raw, without encoding.
    QTest::newRow("wx not encoded") << https(V(), "/x.mp3") << std::optional<QString>("a b%") << int(Fake)
                                    << https(r.wechatVoiceHost, "/voice/getvoice?mediaid=a b%");
    // An empty id still replaces the address, and the short daily name /1.mp3 raises no error
    // because it is never examined.
    QTest::newRow("wx empty") << https(D(), "/1.mp3") << std::optional<QString>("") << int(Fake)
                              << https(r.wechatVoiceHost, "/voice/getvoice?mediaid=");
    QTest::newRow("space encoded") << https(V(), "/songs/a b.mp3") << noWx << int(Fake)
                                   << https("al.test/album", "/songs/a%20b.mp3");
    // Encoding runs before host mapping, so a stored %20 becomes %2520 and B3 no longer matches;
    // the Bible rules see %20 only when the stored address had a plain space.
    QTest::newRow("%20 encoded again, Bible rule missed")
        << https(V(), "/1%20Old%20Testament/01/001.mp3") << noWx << int(Fake)
        << https("al.test/album", "/1%2520Old%2520Testament/01/001.mp3");
    QTest::newRow("ESV, albums on Verdell")
        << r.mirrorEsvSnapshot + "esv_audio/01 Genesis/01.mp3" << noWx << int(AlbumsOnVerdell)
        << https(V(), "/bible/esv_audio/01%20Genesis/01.mp3");
    QTest::newRow("Verdell Bible, albums on Verdell")
        << r.mirrorVerdellBibleSnapshot + "1 Old Testament/01/001.mp3" << noWx << int(AlbumsOnVerdell)
        << https(V(), "/1%20Old%20Testament/01/001.mp3");
    QTest::newRow("daily recent, audio on bucket")
        << https(D(), "/xy240301.mp3") << noWx << int(DailyOnBucket) << https(D(), "/xy240301.mp3");
    // Under DailyOnBucket, A17 still switches to https and drops /old, and mapping leaves the
    // bucket address as is.
    QTest::newRow("daily old, audio on bucket")
        << http(D(), "/old/xy230101.mp3") << noWx << int(DailyOnBucket) << https(D(), "/xy230101.mp3");
    // No rule matches two folders below the date folder, so the stored mirror address comes back
    // unchanged.
    QTest::newRow("album repository, two folders")
        << r.legacyMirrorRoot + albumFolder() + "/170101/Grace/Sub/g1.mp3" << noWx << int(Fake)
        << r.legacyMirrorRoot + albumFolder() + "/170101/Grace/Sub/g1.mp3";
}

void TestPathResolution::songAddress()
{
    QFETCH(QString, stored);
    QFETCH(std::optional<QString>, wx);
    QFETCH(int, variant);
    QFETCH(QString, expected);
    QCOMPARE(resolveSongPath(stored, wx, settingsFor(variant), fixedNow()), expected);
}

void TestPathResolution::fullUriEncoding_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // This is the same set of characters that JavaScript's encodeURI keeps: letters, digits,
    // unreserved marks and reserved delimiters, including #.
    const QString kept = QStringLiteral("https://h.test/aZ09-_.!~*'();,/?:&=+$@#");
    QTest::newRow("reserved and unreserved kept") << kept << kept;
    QTest::newRow("space") << QStringLiteral("a b") << QStringLiteral("a%20b");
    // % itself is encoded, so already-encoded input is encoded a second time.
    QTest::newRow("percent") << QStringLiteral("a%20b") << QStringLiteral("a%2520b");
    QTest::newRow("other ASCII marks")
        << QStringLiteral("\"<>[]{}|\\^`") << QStringLiteral("%22%3C%3E%5B%5D%7B%7D%7C%5C%5E%60");
    QTest::newRow("control characters")
        << QStringLiteral("\t\n") + QChar(0x7F) << QStringLiteral("%09%0A%7F");
    // Each UTF-8 byte is written as % plus two upper-case hex digits.
    QTest::newRow("UTF-8, upper-case hex")
        << QString::fromUtf8("诗歌") << QStringLiteral("%E8%AF%97%E6%AD%8C");
    // A character outside the BMP, stored in QString as a surrogate pair, is encoded as one
    // four-byte UTF-8 sequence.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\xF0\x9F\x8E\xB5")
                                     << QStringLiteral("%F0%9F%8E%B5");
    QTest::newRow("empty") << QString() << QString();
}

void TestPathResolution::fullUriEncoding()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(encodeFullUri(input), expected);
}

void TestPathResolution::shortDailyFileName_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("official"); // host mapping only
    QTest::addColumn<int>("variant");

    // Every row must raise PathResolutionError. Nine characters is one fewer than the ten that the
    // date and .mp3 take.
    QTest::newRow("nine characters") << https(D(), "/40301.mp3") << false << int(Fake);
    // The length check comes before the early return for audio already being the daily bucket.
    QTest::newRow("before the audio test") << https(D(), "/40301.mp3") << false << int(DailyOnBucket);
    // A17 first turns /old/1.mp3 into a daily bucket address, which then fails the check.
    QTest::newRow("after the legacy rewrite") << http(D(), "/old/1.mp3") << false << int(Fake);
    QTest::newRow("empty file name") << https(D(), "/") << false << int(Fake);
    // Host mapping alone raises the error too, without the legacy rewrite.
    QTest::newRow("official feed") << http(D(), "/x.mp3") << true << int(Fake);
}

void TestPathResolution::shortDailyFileName()
{
    QFETCH(QString, address);
    QFETCH(bool, official);
    QFETCH(int, variant);
    const CdnSettings cdn = settingsFor(variant);
    // Both calls must throw, so reaching QFAIL means nothing was thrown.
    try {
        if (official)
            getPathFromCdnConfig(address, cdn, fixedNow());
        else
            resolveSongPath(address, std::nullopt, cdn, fixedNow());
        QFAIL("no error for a short daily file name");
    } catch (const PathResolutionError &e) {
        QVERIFY2(QString::fromUtf8(e.what()).startsWith("daily audio file name shorter than ten characters"),
            e.what());
    }
}

void TestPathResolution::daySpan_data()
{
    QTest::addColumn<QString>("d");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("recent");
    const QDateTime tenOClock = fixedNow();

    // Recent means the midnight starting day d is less than 120 × 24 hours before now; a future
    // date is recent too.
    QTest::newRow("two weeks ago") << "240301" << tenOClock << true;
    QTest::newRow("today") << "240315" << tenOClock << true;
    QTest::newRow("future") << "250101" << tenOClock << true;
    QTest::newRow("last year") << "230101" << tenOClock << false;
    QTest::newRow("119 days") << "231117" << tenOClock << true;
    // 231116 midnight is exactly 120 × 24 hours before 2024-03-15 00:00, and that already counts
    // as old; one minute earlier it is still recent.
    QTest::newRow("120 days, later time of day") << "231116" << tenOClock << false;
    QTest::newRow("120 days, exactly midnight")
        << "231116" << QDateTime(QDate(2024, 3, 15), QTime(0, 0)) << false;
    QTest::newRow("120 days, a minute short")
        << "231116" << QDateTime(QDate(2024, 3, 14), QTime(23, 59)) << true;
    // Anything other than six ASCII digits forming a real yymmdd date is not recent: letters,
    // sign, full-width digits and wrong lengths all fail.
    QTest::newRow("letters") << "ab0301" << tenOClock << false;
    QTest::newRow("five characters") << "24031" << tenOClock << false;
    QTest::newRow("seven characters") << "2403011" << tenOClock << false;
    QTest::newRow("empty") << "" << tenOClock << false;
    QTest::newRow("month 13") << "241301" << tenOClock << false;
    QTest::newRow("30 February") << "240230" << tenOClock << false;
    // Read as 2024, a leap year, 240229 is a valid date.
    QTest::newRow("29 February, leap year") << "240229" << tenOClock << true;
    QTest::newRow("sign") << "+40301" << tenOClock << false;
    QTest::newRow("full-width digits") << QString::fromUtf8("２４０３０１") << tenOClock << false;
    // An invalid now is never recent.
    QTest::newRow("invalid now") << "240301" << QDateTime() << false;
}

void TestPathResolution::daySpan()
{
    QFETCH(QString, d);
    QFETCH(QDateTime, now);
    QFETCH(bool, recent);
    QCOMPARE(checkAfterDaySpan(d, now), recent);
}

void TestPathResolution::daySpanCountsHoursNotCalendarDays()
{
    // Across a clock change 120 days and 120 × 24 hours differ by an hour:
    // at 00:30 summer time, 120 × 24 hours back is 23:30 of the day before
    // (winter time), so that day's successor's midnight is still recent.
    const QByteArray oldTz = qgetenv("TZ");
    // TZ is saved, changed and restored around the two calls, with tzset after each change, so the
    // zone applies only here and is reset before any QVERIFY can return early.
    qputenv("TZ", "America/New_York");
    tzset();
    // 00:30 is 120 days and 30 minutes after 231116 midnight by the calendar, but only 119 days 23
    // hours 30 minutes of elapsed time, so it is recent; at 01:30 it is old.
    const bool recent = checkAfterDaySpan(u"231116", QDateTime(QDate(2024, 3, 15), QTime(0, 30)));
    const bool old = checkAfterDaySpan(u"231116", QDateTime(QDate(2024, 3, 15), QTime(1, 30)));
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    QVERIFY(recent);
    QVERIFY(!old);
}

void TestPathResolution::deploymentRolesAreComplete()
{
    // Every role the rules use must be defined and free of a scheme or a
    // trailing slash where the rules add their own.
    const PathRoles r = PathRoles::fromDeployment();
    for (const QString &host : { r.verdellBucketHost, r.broadcasterBucketHost, r.dailyAudioBucketHost,
             r.outsideBibleAudioHost, r.xinyibenBucketHost, r.auralisBucketHost, r.wechatVoiceHost,
             r.legacyVerdellMediaHost, r.legacyBroadcasterAudioHost, r.legacyCorvinAudioHost,
             r.legacyBroadcasterWebHost, r.outsideRadioMediaHost, r.broadcasterSiteHost }) {
        QVERIFY(!host.isEmpty());
        QVERIFY2(!host.contains("://") && !host.endsWith('/'), qPrintable(host));
    }
    // Every mirror prefix must start with the root, which albumFolder and the prefix rules rely
    // on.
    QVERIFY(r.legacyMirrorRoot.endsWith('/'));
    for (const QString &prefix : { r.mirrorDevotionSnapshot, r.mirrorMessageSnapshot, r.mirrorEsvSnapshot,
             r.mirrorVerdellBibleSnapshot, r.mirrorRadioPrefix, r.mirrorOrbisAlbumPrefix, r.mirrorAlbumPrefix,
             r.mirrorKesotgSnapshot })
        QVERIFY2(prefix.startsWith(r.legacyMirrorRoot), qPrintable(prefix));
    // The daily rows build file names from these codes and folders: five merged codes that include
    // the shared folder's own name, a two-character remapped code and a five-character remapped
    // folder.
    QCOMPARE(r.mergedCodes.size(), 5);
    QVERIFY(r.mergedCodes.contains(r.mergedFolder));
    QCOMPARE(r.remappedCode.size(), 2);
    QCOMPARE(r.remappedFolder.size(), 5);
}

QTEST_GUILESS_MAIN(TestPathResolution)
#include "tst_path_resolution.moc"
