// The episode's text page, offscreen: the HTML is shown with its Chinese
// text, selectable, and nothing it names is fetched: remote pictures and
// style sheets on the real HTTPS test host are never asked for, local files
// are never read, links lead nowhere. Pictures written into the text
// itself (data: addresses) still show.
#include <QBuffer>
#include <QLabel>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

#include "navigation/navigator.h"
#include "screens/song_html_text_page.h"
#include "support/test_host.h"

namespace {

// A single host name is used for every remote resource, so one request count covers all of them.
const QString img = QStringLiteral("img.localhost");

// Each size marks a source: 3 x 2 for the data picture, 7 x 5 for the file on disk and 40 x 40 for
// what the host serves. The page shows each source's picture at its own size.
QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestSongHtmlTextPage : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // This is the directory holding the local picture, removed with the test object.
    QTemporaryDir m_dir;
    QString m_localPicture; // a real picture on disk, 7 x 5

    // Builds addresses on the running test host's origin, so each one could really be fetched.
    QString remote(const QString &path) const { return m_host.origin(img) + path; }

    // The HTML references every kind of resource: a style sheet link, a remote picture, a CSS
    // background, a local file, a data picture and a remote link. It is built on each call from
    // m_localPicture, which initTestCase must have set first.
    Song episode() const
    {
        Song s;
        s.id = 1;
        s.title = QStringLiteral("第一讲 信心的功课");
        s.artistName = QStringLiteral("晨曦灵粮");
        s.time = QStringLiteral("2024-03-15");
        s.textContent = QStringLiteral("<link rel=\"stylesheet\" href=\"%1\">"
                                       "<h2>恩典与真理</h2>"
                                       "<p>你好，世界。<img src=\"%2\" width=\"40\" height=\"40\"></p>"
                                       "<p style=\"background-image: url(%3)\">经文：约翰福音 1:14</p>"
                                       "<p><img src=\"%4\"><img src=\"%5\"></p>"
                                       "<p><a href=\"%6\">继续阅读</a></p>")
                            .arg(remote("/style.css"), remote("/remote.png"), remote("/background.png"),
                                QUrl::fromLocalFile(m_localPicture).toString(),
                                QStringLiteral("data:image/png;base64,")
                                    + QString::fromLatin1(pngOf(QSize(3, 2)).toBase64()),
                                remote("/next.html"));
        return s;
    }

private Q_SLOTS:
    // Writes the 7 x 5 local picture and serves every remote address. A request the page wrongly
    // makes would succeed and show up in the host's request list.
    void initTestCase()
    {
        QVERIFY(m_host.start());
        QVERIFY(m_dir.isValid());
        m_localPicture = m_dir.filePath(QStringLiteral("local.png"));
        QFile file(m_localPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(pngOf(QSize(7, 5)));
        file.close();
        // Everything would be there to fetch, had the page asked.
        for (const QString path : { "/remote.png", "/background.png" })
            m_host.serve(img, path, TestHost::Answer::text(pngOf(QSize(40, 40)), "image/png"));
        m_host.serve(img, "/style.css", TestHost::Answer::text("p { color: red }", "text/css"));
        m_host.serve(img, "/next.html", TestHost::Answer::text("<p>next</p>", "text/html"));
    }
    // Clearing the request log lets each test count only the requests it caused itself.
    void init() { m_host.clearRequests(); }

    // The title, text and selectable-but-read-only state are checked first. A click on the link
    // must then change nothing and cause no request.
    void rendersTheTextAndFetchesNothing()
    {
        SongHtmlTextPage page(episode());
        page.resize(420, 640);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *browser = page.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));
        QVERIFY(browser);

        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(), *episode().title);
        const QString text = browser->toPlainText();
        QVERIFY2(text.contains(QStringLiteral("恩典与真理")) && text.contains(QStringLiteral("你好，世界。"))
                && text.contains(QStringLiteral("继续阅读")),
            qPrintable(text));
        QVERIFY(browser->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(browser->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        // Selectable, yet nothing suggests it can be edited.
        QVERIFY(browser->isReadOnly());
        QVERIFY(!(browser->textInteractionFlags() & Qt::TextEditable));
        QCOMPARE(browser->cursorWidth(), 0);

        // Painted, laid out, and a click on the link.
        page.grab();
        const QTextCursor link = browser->document()->find(QStringLiteral("继续阅读"));
        QVERIFY(!link.isNull());
        QTextCursor onLink(browser->document());
        // Moving one character into the match places the click inside the link text rather than on
        // its edge.
        onLink.setPosition(link.selectionStart() + 1);
        QSignalSpy anchorClicked(browser, &QTextBrowser::anchorClicked);
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(onLink).center());
        // The wait gives any navigation or fetch the click might start time to happen before the
        // counts are checked.
        QTest::qWait(300);

        QCOMPARE(anchorClicked.count(), 0);
        QVERIFY(browser->source().isEmpty());
        QVERIFY(browser->toPlainText().contains(QStringLiteral("你好，世界。")));
        QCOMPARE(m_host.requests().size(), 0);
    }

    // Blocked pictures are expected as a 1 x 1 image, and the data picture decodes to its own 3 x
    // 2. The style sheet is an empty string, marked by an invalid size.
    void resourcesComeOnlyFromTheText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QSize>("imageSize"); // invalid: not a picture

        const int image = QTextDocument::ImageResource;
        QTest::newRow("remote picture") << image << remote("/remote.png") << QSize(1, 1);
        QTest::newRow("local file picture")
            << image << QUrl::fromLocalFile(m_localPicture).toString() << QSize(1, 1);
        QTest::newRow("bare local path") << image << m_localPicture << QSize(1, 1);
        QTest::newRow("picture in the text")
            << image
            << QStringLiteral("data:image/png;base64,") + QString::fromLatin1(pngOf(QSize(3, 2)).toBase64())
            << QSize(3, 2);
        QTest::newRow("remote style sheet")
            << int(QTextDocument::StyleSheetResource) << remote("/style.css") << QSize();
    }
    void resourcesComeOnlyFromTheText()
    {
        QFETCH(int, type);
        QFETCH(QString, address);
        QFETCH(QSize, imageSize);
        SongHtmlTextPage page(episode());
        auto *browser = page.findChild<QTextBrowser *>(QStringLiteral("textBrowser"));

        // The document is asked directly, which goes through the same loader the browser uses
        // while laying out the HTML.
        const QVariant resource = browser->document()->resource(type, QUrl(address));

        // Never null: a null answer would send the document to the file itself.
        QVERIFY(!resource.isNull());
        if (imageSize.isValid())
            QCOMPARE(resource.value<QImage>().size(), imageSize);
        else
            QCOMPARE(resource.toString(), QString());
        // The wait lets any request set off by the lookup reach the host before the count is read.
        QTest::qWait(100);
        QCOMPARE(m_host.requests().size(), 0);
    }

    // The title is removed so the bar must fall back to the artist name and date joined by "-".
    // The back button must pop the page off the navigator.
    void backLeavesThePage()
    {
        Navigator navigator;
        navigator.resize(420, 640);
        navigator.push(PageRoute { new QWidget, QStringLiteral("/"), PageTransition::None });
        Song song = episode();
        song.title.reset();
        auto *page = new SongHtmlTextPage(song);
        navigator.push(PageRoute { page, QStringLiteral("text"), PageTransition::None });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QCOMPARE(navigator.depth(), 2);
        // Without a title the bar names the programme and the day.
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("appBarTitle"))->text(),
            QStringLiteral("晨曦灵粮-2024-03-15"));

        auto *back = page->findChild<QToolButton *>(QStringLiteral("backButton"));
        // The back button shows only an icon, so a tooltip and an accessible name are required.
        QVERIFY(!back->toolTip().isEmpty() && !back->accessibleName().isEmpty());
        QTest::mouseClick(back, Qt::LeftButton);
        // The pop may run as an animation, so the depth is polled until it drops to 1.
        QTRY_COMPARE(navigator.depth(), 1);
    }
};

// The moc output is included after this for the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(TestSongHtmlTextPage)
#include "tst_song_html_text_page.moc"
