// Share addresses and texts: the episode share page built from a share
// button's fields, and the app and page shares end to end against the real
// HTTPS test host with a recording share sheet at the plug-in seam.
#include <QtTest>

#include "config/deployment.h"
#include "config/global_cdn_config.h"
#include "plugin_registry.h"
#include "share_sheet.h"
#include "support/await.h"
#include "support/fake_share_sheet.h"
#include "support/test_host.h"
#include "utils/share_util.h"

namespace {

using OptText = std::optional<QString>;

// Builds a Song with only the id and the optional wx value set. Those are the two song fields
// whose effect on the page address the rows check; every other field keeps its default.
Song episode(qint64 id, OptText wx = std::nullopt)
{
    Song s;
    s.id = id;
    s.wx = std::move(wx);
    return s;
}

} // namespace

// Registers the optional text, the answer and the optional song so QTest data columns and QFETCH
// can carry them.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(std::optional<Song>)

class TestShareUtil : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Set in initTestCase. noShareSheet unregisters the plug-in and then installs a new sheet
    // here, so any test run after it still records into a live sheet.
    FakeShareSheet *m_sheet = nullptr;
    // The virtual host that serves short-link answers. init points the global tinyUrl setting at
    // it, with the test host's port.
    const QString tiny = QStringLiteral("tiny.localhost");

    // Addresses built in the tests use the deployment's roles, whatever
    // their values are.
    const QString audioPrefix = Deployment::value("broadcaster-audio-prefix");
    const QString remappedPrefix = Deployment::value("broadcaster-remapped-prefix");
    // Rows that expect an address on the bucket build it from this host.
    const QString bucket = Deployment::value("daily-audio-bucket-host");
    // Folder that merged codes are filed under, in place of their own code.
    const QString mergedFolder = Deployment::value("merged-folder");
    // Folder that addresses under the remapped prefix are filed under.
    const QString remappedFolder = Deployment::value("remapped-folder");

    static CdnSettings cdn(bool audioOnBucket = false)
    {
        CdnSettings s = CdnSettings::defaults();
        s.shareAudioUrl = QStringLiteral("share.localhost");
        s.audio
            = audioOnBucket ? Deployment::value("daily-audio-bucket-host") : QStringLiteral("au.localhost/d");
        s.recentAudio = QStringLiteral("re.localhost/r");
        return s;
    }
    // A fixed clock keeps the date choices stable. With 2024-03-15, file date 240301 is 14 days
    // old and goes to the recent host. 231116 is 120 days old and 230101 is older, and both go to
    // the audio host.
    static QDateTime now() { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); }

private Q_SLOTS:
    // Runs once: the test host starts and the recording sheet is installed for every test.
    void initTestCase()
    {
        QVERIFY(m_host.start());
        m_sheet = FakeShareSheet::install();
    }
    // Runs before each row. It resets the configuration, then points the tiny and share hosts at
    // the test host with its port, so appShare's page address carries host:port. It also clears
    // answers, requests and sheet calls, so each test's count of exactly one request or call
    // holds.
    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().tinyUrl = m_host.hostPort(tiny);
        GlobalCdnConfig::settings().shareAudioUrl = m_host.hostPort(QStringLiteral("share.localhost"));
        m_host.clearAnswers();
        m_host.clearRequests();
        m_sheet->calls.clear();
    }

    void pageAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptText>("author");
        QTest::addColumn<OptText>("poster");
        QTest::addColumn<OptText>("src");
        QTest::addColumn<std::optional<Song>>("song");
        QTest::addColumn<bool>("audioOnBucket");
        QTest::addColumn<QString>("query");

        const OptText none;
        const OptText poster = QStringLiteral("https://img.localhost/p 1.png");
        const OptText plain = QStringLiteral("https://media.localhost/album/a%20b.mp3");

        // Name and author are percent-encoded as UTF-8, with a space as %20. Poster and src appear
        // exactly as given: the raw space stays in poster and src's %20 is not encoded again. The
        // song adds id=42 at the end.
        QTest::newRow("episode") << QStringLiteral("第一课 恩典") << OptText(QStringLiteral("张 三"))
                                 << poster << plain << std::optional<Song>(episode(42)) << false
                                 << QStringLiteral("name=%E7%AC%AC%E4%B8%80%E8%AF%BE%20%E6%81%A9%E5%85%B8"
                                                   "&author=%E5%BC%A0%20%E4%B8%89"
                                                   "&poster=https://img.localhost/p 1.png"
                                                   "&src=https://media.localhost/album/a%20b.mp3&id=42");
        // Without a song the query has no id parameter at all.
        QTest::newRow("no episode: no id")
            << QStringLiteral("n") << OptText(QStringLiteral("a")) << poster << plain << std::optional<Song>()
            << false
            << QStringLiteral("name=n&author=a&poster=https://img.localhost/p 1.png"
                              "&src=https://media.localhost/album/a%20b.mp3");
        // Absent author, poster and src still give their keys, each with an empty value.
        QTest::newRow("no author, poster or src")
            << QStringLiteral("n") << none << none << none << std::optional<Song>(episode(7)) << false
            << QStringLiteral("name=n&author=&poster=&src=&id=7");
        // The name's &, =, ? and comma come through unescaped; only the space becomes %20.
        QTest::newRow("reserved characters kept in name")
            << QStringLiteral("a&b=c, d?") << none << none << none << std::optional<Song>() << false
            << QStringLiteral("name=a&b=c,%20d?&author=&poster=&src=");
        // A song's wx value replaces src, even when src is an old broadcaster address, and each
        // '=' is spelled dengyu: "ab=cd==" becomes "abdengyucddengyudengyu".
        QTest::newRow("wx: = spelled dengyu, over the audio address")
            << QStringLiteral("n") << none << none << OptText(audioPrefix + "xy240301.mp3")
            << std::optional<Song>(episode(9, QStringLiteral("ab=cd=="))) << false
            << QStringLiteral("name=n&author=&poster=&src=abdengyucddengyudengyu&id=9");
        // wx is used even when there is no src.
        QTest::newRow("wx without src") << QStringLiteral("n") << none << none << none
                                        << std::optional<Song>(episode(9, QStringLiteral("M1"))) << false
                                        << QStringLiteral("name=n&author=&poster=&src=M1&id=9");

        // Old broadcaster audio addresses.
        auto daily = [&](const char *tag, const QString &src, bool onBucket, const QString &expectedSrc) {
            // Each old-address row varies only src and the bucket flag. The other parameters are
            // empty and there is no id, because no song is given.
            QTest::newRow(tag) << QStringLiteral("n") << none << none << OptText(src) << std::optional<Song>()
                               << onBucket << (QStringLiteral("name=n&author=&poster=&src=") + expectedSrc);
        };
        daily("daily, audio still on the bucket", audioPrefix + "xy240301.mp3", true,
            "https://" + bucket + "/xy240301.mp3");
        // Sub-folders between the prefix and the file name are dropped; only the file name is
        // kept.
        daily("daily, sub-folder dropped", audioPrefix + "xy/2024/xy240301.mp3", true,
            "https://" + bucket + "/xy240301.mp3");
        // Off the bucket, a recent file goes to the recent host. It is filed under a folder named
        // by the letters before the six-digit date, here "xy".
        daily("daily, recent", audioPrefix + "xy240301.mp3", false, "https://re.localhost/r/xy/xy240301.mp3");
        // 2023-11-16 is 120 days before now() and already lands on the audio host, not the recent
        // one.
        daily("daily, 120 days old", audioPrefix + "xy231116.mp3", false,
            "https://au.localhost/d/xy/xy231116.mp3");
        daily("daily, old", audioPrefix + "xy230101.mp3", false, "https://au.localhost/d/xy/xy230101.mp3");
        // A code from the deployment's merged list is filed under the merged folder instead of a
        // folder of its own code.
        daily("daily, merged code", audioPrefix + Deployment::list("merged-codes").last() + "240301.mp3",
            false,
            "https://re.localhost/r/" + mergedFolder + "/" + Deployment::list("merged-codes").last()
                + "240301.mp3");
        // Addresses under the remapped prefix go to the remapped folder. The date still picks the
        // recent host or the audio host.
        daily("remapped prefix, recent", remappedPrefix + "/rc240301.mp3", false,
            "https://re.localhost/r/" + remappedFolder + "/rc240301.mp3");
        daily("remapped prefix, old", remappedPrefix + "/rc230101.mp3", false,
            "https://au.localhost/d/" + remappedFolder + "/rc230101.mp3");
        // The bucket flag takes precedence over the remapped folder, leaving just the bucket host
        // and the file name.
        daily("remapped prefix, audio on the bucket", remappedPrefix + "/rc230101.mp3", true,
            "https://" + bucket + "/rc230101.mp3");
        // The remapped code under the ordinary prefix is foldered by its own code like any other.
        daily("remapped code alone is not remapped",
            audioPrefix + Deployment::value("remapped-code") + "240301.mp3", false,
            "https://re.localhost/r/" + Deployment::value("remapped-code") + "/"
                + Deployment::value("remapped-code") + "240301.mp3");
        // A file name too short to hold a code and a date leaves the whole address unchanged.
        daily("file name too short: kept", audioPrefix + "a.mp3", false, audioPrefix + "a.mp3");
        // A date that is not numeric sends the file to the audio host, as an old one would.
        daily("bad date: old host", audioPrefix + "xyab0301.mp3", false,
            "https://au.localhost/d/xy/xyab0301.mp3");
        // An address not under a broadcaster prefix passes through as it is.
        daily("bucket address itself is not rewritten", "https://" + bucket + "/xy240301.mp3", false,
            "https://" + bucket + "/xy240301.mp3");
    }
    void pageAddress()
    {
        QFETCH(QString, name);
        QFETCH(OptText, author);
        QFETCH(OptText, poster);
        QFETCH(OptText, src);
        QFETCH(std::optional<Song>, song);
        QFETCH(bool, audioOnBucket);
        QFETCH(QString, query);
        QCOMPARE(shareSongPageUrl(name, author, poster, src, song, cdn(audioOnBucket), now()),
            QStringLiteral("https://share.localhost/share/share-audio-4.html?") + query);
    }

    // Keeps position and width and halves the height with integer division: 601 becomes 300.
    void anchor() { QCOMPARE(shareAnchorRect(QRect(100, 50, 800, 601)), QRect(100, 50, 800, 300)); }

    // Only a non-empty code gives a short link. An empty code, a 500 status or a dropped
    // connection falls back to the full page address.
    void appShare_data()
    {
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::addColumn<bool>("shortLink");
        QTest::newRow("code") << TestHost::Answer::json(R"({"tinyUrl":"aP9"})") << true;
        QTest::newRow("empty code") << TestHost::Answer::json(R"({"tinyUrl":""})") << false;
        QTest::newRow("status 500") << TestHost::Answer::withStatus(500) << false;
        QTest::newRow("dropped") << TestHost::Answer::dropped() << false;
    }
    void appShare()
    {
        QFETCH(TestHost::Answer, answer);
        QFETCH(bool, shortLink);
        m_host.serve(tiny, "/", answer);
        const QRect anchor(0, 0, 640, 240);
        // Blocks until the share finishes, whether the short-link request succeeded or not.
        await(shareAppTinyUrl(anchor));

        const QString page = m_host.origin(QStringLiteral("share.localhost")) + "/share/share.html";
        const auto requests = m_host.requestsTo(tiny, "/");
        QCOMPARE(requests.size(), 1);
        // Exactly one request is sent, with the body {"fullUrl": page} and nothing else.
        QCOMPARE(requests[0].body, QByteArray(R"({"fullUrl":")") + page.toUtf8() + "\"}");

        QCOMPARE(m_sheet->calls.size(), 1);
        // The short link is the tiny host's origin followed by "/" and the code.
        const QString link = shortLink ? m_host.origin(tiny) + "/aP9" : page;
        // The text is the invitation line, a blank line and then the link. The subject is the
        // invitation alone, and the anchor rectangle reaches the sheet unchanged.
        QCOMPARE(m_sheet->calls[0].text, QStringLiteral("邀请您使用 Lumora APP\n\n") + link);
        QCOMPARE(m_sheet->calls[0].subject, QStringLiteral("邀请您使用 Lumora APP"));
        QCOMPARE(m_sheet->calls[0].origin, anchor);
    }

    // The text is the author line, the title and a blank line, followed by the link; an absent
    // author leaves the first line empty. An empty object, a 500 status, a dropped connection or a
    // non-object answer all fall back to the page address.
    void pageShare_data()
    {
        QTest::addColumn<OptText>("author");
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::addColumn<bool>("shortLink");
        QTest::addColumn<QString>("text");
        QTest::newRow("code") << OptText(QStringLiteral("讲员"))
                              << TestHost::Answer::json(R"({"tinyUrl":"s1"})") << true
                              << QStringLiteral("讲员\n标题\n\n");
        QTest::newRow("no author") << OptText() << TestHost::Answer::json(R"({"tinyUrl":"s1"})") << true
                                   << QStringLiteral("\n标题\n\n");
        QTest::newRow("no code") << OptText(QStringLiteral("讲员")) << TestHost::Answer::json(R"({})")
                                 << false << QStringLiteral("讲员\n标题\n\n");
        QTest::newRow("status 500") << OptText(QStringLiteral("讲员")) << TestHost::Answer::withStatus(500)
                                    << false << QStringLiteral("讲员\n标题\n\n");
        QTest::newRow("dropped") << OptText(QStringLiteral("讲员")) << TestHost::Answer::dropped() << false
                                 << QStringLiteral("讲员\n标题\n\n");
        QTest::newRow("not a JSON object") << OptText(QStringLiteral("讲员")) << TestHost::Answer::json("[]")
                                           << false << QStringLiteral("讲员\n标题\n\n");
    }
    void pageShare()
    {
        QFETCH(OptText, author);
        QFETCH(TestHost::Answer, answer);
        QFETCH(bool, shortLink);
        QFETCH(QString, text);
        m_host.serve(tiny, "/", answer);
        const QString page
            = QStringLiteral("https://share.localhost/share/share-audio-4.html?name=x&author=&poster=&src=");
        // The page address is passed in finished; it is sent as given and shared when there is no
        // code.
        await(shareSongTinyUrl(QRect(1, 2, 3, 4), author, QStringLiteral("标题"), page));

        QCOMPARE(m_host.requestsTo(tiny, "/").size(), 1);
        QCOMPARE(m_sheet->calls.size(), 1);
        QCOMPARE(m_sheet->calls[0].text, text + (shortLink ? m_host.origin(tiny) + "/s1" : page));
        // The subject is the author, or empty when there is none.
        QCOMPARE(m_sheet->calls[0].subject, author.value_or(QString()));
        QCOMPARE(m_sheet->calls[0].origin, QRect(1, 2, 3, 4));
    }

    // A host without a share sheet loses the share but keeps running.
    void noShareSheet()
    {
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"s1"})"));
        // With no share plug-in the share has nowhere to go. The test passes if the await returns
        // and the short-link request was still sent.
        PluginRegistry::instance().unregisterPlugin(QStringLiteral("SharePlugin"));
        await(shareAppTinyUrl(QRect()));
        QCOMPARE(m_host.requestsTo(tiny, "/").size(), 1);
        // Restores a sheet so that m_sheet stays valid for any test that runs after this one.
        m_sheet = FakeShareSheet::install();
    }
};

// No GUI application is needed for these tests.
QTEST_GUILESS_MAIN(TestShareUtil)
#include "tst_share_util.moc"
