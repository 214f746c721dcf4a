/*
 * Table-driven Qt tests fix how an episode's page address is built from its own page, its
 * programme flag or its album flag, and when a page counts as offered. They also fix which
 * addresses launchURL passes on and what it logs. Before each test, init() restores the default
 * CDN settings, sets the html host to pages.test and installs a fresh FakeUrlLauncher, so its
 * asked and launched lists hold only that test's calls. Rows are built with episode(), whose fixed
 * ids make album addresses predictable.
 */
#include <QtTest>

#include <optional>

#include "config/global_cdn_config.h"
#include "fake_url_launcher.h"
#include "models/song.h"
#include "utils/song_html.h"

// An episode's web page: its address, whether it is offered, and how it
// reaches the browser (a recording launcher at the plug-in seam).

namespace {

using Flag = std::optional<bool>;
using Text = std::optional<QString>;

const QString pages = QStringLiteral("pages.test");

// The id is always 42 and the album 7, so an album page is /html/albums/7/42.html. The file name
// is put under a dated folder that contains digits of its own. Arguments left out stay empty
// rather than false, which the "no flags" row depends on.
Song episode(const QString &file, Text html = {}, Flag artistHtml = {}, Flag albumHtml = {})
{
    Song s;
    s.id = 42;
    s.albumId = 7;
    s.path = QStringLiteral("https://media.test/2024/") + file;
    s.html = std::move(html);
    s.hasArtistHtml = artistHtml;
    s.hasAlbumHtml = albumHtml;
    return s;
}

} // namespace

// Song is registered as a metatype so it can be used as a QTest data column and fetched with
// QFETCH.
Q_DECLARE_METATYPE(Song)

class TestSongHtml : public QObject
{
    Q_OBJECT
    FakeUrlLauncher *m_launcher = nullptr;

private Q_SLOTS:
    // QtTest calls this before every test function and every data row, so a setting or launcher
    // from one case never carries into the next.
    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().html = pages;
        // The pointer is replaced on each run; noLauncherIsLoggedNotThrown clears it after
        // unregistering the plug-in.
        m_launcher = FakeUrlLauncher::install();
    }

    void getHtmlUrl_data()
    {
        QTest::addColumn<Song>("song");
        QTest::addColumn<QString>("expected");
        const QString base = QStringLiteral("https://") + pages;

        // A non-empty own page is put under /html/albums/ as it stands, and the flags are not
        // consulted.
        const Text ownPage = QStringLiteral("abc/def.html");
        QTest::newRow("own page, whatever the flags")
            << episode("xy012.mp3", ownPage, false, true) << base + "/html/albums/abc/def.html";
        QTest::newRow("empty own page counts as none")
            << episode("xy012.mp3", QString(), true) << base + "/html/xy/xy12.html";
        // Worked case: "xy012.mp3" gives the prefix "xy" and the number 012, printed as 12, so the
        // page is /html/xy/xy12.html.
        QTest::newRow("programme page, leading zeros dropped")
            << episode("xy012.mp3", {}, true) << base + "/html/xy/xy12.html";
        QTest::newRow("all zeros") << episode("xy000.mp3", {}, true) << base + "/html/xy/xy0.html";
        // The folder is the name up to its last digit run ("ab12cd"), and the page name keeps that
        // run: ab12cd12.html.
        QTest::newRow("prefix up to the last place of the first run")
            << episode("ab12cd12.mp3", {}, true) << base + "/html/ab12cd/ab12cd12.html";
        // The digits of the "2024/" folder in the path are ignored; only the file name "dp240101"
        // is read.
        QTest::newRow("digits of the folders do not count")
            << episode("dp240101.mp3", {}, true) << base + "/html/dp/dp240101.html";
        QTest::newRow("programme flag before album flag")
            << episode("xy3.mp3", {}, true, true) << base + "/html/xy/xy3.html";
        // With the programme flag false and the album flag true, the address comes from albumId 7
        // and id 42.
        QTest::newRow("album page") << episode("ep3.mp3", {}, false, true) << base + "/html/albums/7/42.html";
        QTest::newRow("no digits, no page whatever the flags")
            << episode("abc.mp3", {}, true, true) << QString();
        QTest::newRow("no flags") << episode("xy012.mp3") << QString();
    }
    void getHtmlUrl()
    {
        QFETCH(Song, song);
        QFETCH(QString, expected);
        // The global scope operator is needed because the slot has the same name, which would
        // otherwise hide the free function.
        QCOMPARE(::getHtmlUrl(song, GlobalCdnConfig::settings()), expected);
    }

    void hasSongHtml_data()
    {
        QTest::addColumn<Song>("song");
        QTest::addColumn<bool>("expected");
        QTest::newRow("own page") << episode("a1.mp3", QStringLiteral("a/b.html"), false) << true;
        QTest::newRow("programme pages") << episode("a1.mp3", {}, true) << true;
        QTest::newRow("empty own page, programme pages") << episode("a1.mp3", QString(), true) << true;
        // An empty own page with no flags is not offered. Note the next row: the album flag alone
        // is not offered either, even though getHtmlUrl builds an album address for it.
        QTest::newRow("empty own page only") << episode("a1.mp3", QString()) << false;
        QTest::newRow("album flag alone") << episode("a1.mp3", {}, {}, true) << false;
        QTest::newRow("nothing") << episode("a1.mp3") << false;
    }
    void hasSongHtml()
    {
        QFETCH(Song, song);
        QFETCH(bool, expected);
        // The :: is needed here for the same reason as in getHtmlUrl(): the slot's name hides the
        // free function.
        QCOMPARE(::hasSongHtml(song), expected);
    }

    void navigateEncodesTheWholeAddress()
    {
        // The address mixes CJK text, a space, a query and a fragment. The expected launch keeps
        // ?, &, = and # but escapes the rest.
        const Song song = episode("a1.mp3", QStringLiteral("讲道 集/第1篇.html?x=1&y=#top"));
        // Passing nullptr as the first argument is enough for the call to launch.
        QVERIFY(navigateHtmlView(nullptr, song));
        QCOMPARE(m_launcher->launched.size(), 1);
        // Reserved characters stay, the rest is UTF-8 percent escapes.
        QCOMPARE(m_launcher->launched.first().toString(QUrl::FullyEncoded),
            QStringLiteral("https://pages.test/html/albums/"
                           "%E8%AE%B2%E9%81%93%20%E9%9B%86/%E7%AC%AC1%E7%AF%87.html?x=1&y=#top"));
    }

    void navigateWithoutPageOpensNothing()
    {
        // "abc.mp3" has no digits, so the address is empty and the logged line is the bare prefix
        // with its trailing space.
        QTest::ignoreMessage(QtDebugMsg, "Could not launch ");
        QVERIFY(!navigateHtmlView(nullptr, episode("abc.mp3", {}, true)));
        // The launcher is not even asked whether it can open an empty address.
        QVERIFY(m_launcher->asked.isEmpty());
        QVERIFY(m_launcher->launched.isEmpty());
    }

    void launchOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        // Only http and https addresses that have a host pass, and the scheme is matched in any
        // letter case.
        QTest::newRow("https") << "https://pages.test/html/a.html" << true;
        QTest::newRow("http") << "http://pages.test/html/a.html?x=1#y" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://pages.test/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://pages.test/a" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        // The scheme is right but the host is empty, so the address is refused.
        QTest::newRow("web scheme without host") << "https:///html/a.html" << false;
        QTest::newRow("relative") << "/html/a.html" << false;
        QTest::newRow("no scheme") << "pages.test/html/a.html" << false;
        QTest::newRow("empty") << "" << false;
    }
    void launchOnlyWebAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // Every refusal must log "Could not launch " followed by the address at debug level, and
        // ignoreMessage keeps that line out of the test output.
        if (!allowed)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Could not launch ") + address));
        QCOMPARE(launchURL(address), allowed);
        // A refused address never reaches the launcher, not even as a question.
        const QList<QUrl> expected = allowed ? QList<QUrl> { QUrl(address) } : QList<QUrl> {};
        QCOMPARE(m_launcher->asked, expected);
        QCOMPARE(m_launcher->launched, expected);
    }

    void launcherRefusalIsLogged_data()
    {
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("launches");
        // Row one: the launcher says it cannot launch, so no launch is tried, even though launch
        // would succeed. Row two: the launch is tried once and fails. Both rows log and return
        // false.
        QTest::newRow("cannot launch") << false << true << 0;
        QTest::newRow("launch fails") << true << false << 1;
    }
    void launcherRefusalIsLogged()
    {
        QFETCH(bool, canLaunch);
        QFETCH(bool, opens);
        QFETCH(int, launches);
        m_launcher->canLaunchResult = canLaunch;
        m_launcher->launchResult = opens;
        const QString address = QStringLiteral("https://pages.test/a.html");
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Could not launch ") + address));
        QVERIFY(!launchURL(address));
        QCOMPARE(m_launcher->launched.size(), launches);
    }

    void noLauncherIsLoggedNotThrown()
    {
        // With the plug-in unregistered, launchURL has no launcher; m_launcher is cleared so
        // nothing below touches the removed fake.
        PluginRegistry::instance().unregisterPlugin(QStringLiteral("UrlLauncherPlugin"));
        m_launcher = nullptr;
        QTest::ignoreMessage(QtDebugMsg, "Could not launch https://pages.test/a.html");
        QVERIFY(!launchURL(QStringLiteral("https://pages.test/a.html")));
    }
};

// This runs the tests under a QCoreApplication, because no widgets are needed.
QTEST_GUILESS_MAIN(TestSongHtml)
#include "tst_song_html.moc"
