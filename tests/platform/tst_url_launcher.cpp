/*
 * Checks which URLs DesktopUrlLauncher accepts, with an injected opener that records every URL it
 * is given and reports success. Each data row requires canLaunch, launch and the recorded list to
 * agree: an allowed URL is opened exactly once, a refused one never reaches the opener. A second
 * test checks that launch passes on the opener's refusal while canLaunch still accepts the URL.
 */
#include <QTest>

#include "qt/desktop_url_launcher.h"

// Only web and mail addresses ever reach the desktop.
class TestUrlLauncher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyWebAndMailAddressesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("https") << "https://pages.lumora.localhost:8443/html/a.html" << true;
        QTest::newRow("http") << "http://example.org/x?y=1#z" << true;
        // The scheme is matched without regard to case.
        QTest::newRow("upper-case scheme") << "HTTPS://example.org/" << true;
        QTest::newRow("mailto") << "mailto:someone@example.org?subject=Hi" << true;
        // A mail link needs no recipient to be accepted.
        QTest::newRow("mailto without recipient") << "mailto:?subject=a&body=b" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("data") << "data:text/html,<b>x</b>" << false;
        QTest::newRow("ftp") << "ftp://example.org/file" << false;
        QTest::newRow("smb") << "smb://server/share" << false;
        QTest::newRow("custom handler") << "steam://run/1" << false;
        QTest::newRow("relative") << "/html/a.html" << false;
        QTest::newRow("no scheme") << "example.org" << false;
        // A web scheme with an empty host is refused.
        QTest::newRow("http without host") << "http:///path" << false;
        QTest::newRow("empty") << "" << false;
        // The space in the host leaves the QUrl invalid.
        QTest::newRow("invalid") << "http://exa mple.org" << false;
    }
    void onlyWebAndMailAddressesOpen()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);

        QList<QUrl> opened;
        DesktopUrlLauncher launcher([&](const QUrl &url) {
            opened << url;
            return true;
        });
        const QUrl url(address);
        QCOMPARE(launcher.canLaunch(url), allowed);
        QCOMPARE(launcher.launch(url), allowed);
        // Refused URLs must never reach the opener.
        QCOMPARE(opened, allowed ? QList<QUrl> { url } : QList<QUrl> {});
    }

    void desktopRefusalIsReported()
    {
        // The opener refuses, so launch must report false.
        DesktopUrlLauncher launcher([](const QUrl &) { return false; });
        QVERIFY(launcher.canLaunch(QUrl("https://example.org")));
        QVERIFY(!launcher.launch(QUrl("https://example.org")));
    }
};

QTEST_GUILESS_MAIN(TestUrlLauncher)
#include "tst_url_launcher.moc"
