// The share button end to end: a press builds the share (ready link or
// episode share page), sends the episode's usage mark through the real
// processor to the count service and opens the share sheet with the text.
// Everything runs against the real HTTPS test host; only the share sheet
// is a recording fake.
#include <QtTest>

#include <nlohmann/json.hpp>

#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "plugin_registry.h"
#include "scope/scope.h"
#include "screens/share_popup_menu_android.h"
#include "share_sheet.h"
#include "support/app_fixture.h"
#include "support/fake_share_sheet.h"
#include "support/test_host.h"

namespace {

using OptText = std::optional<QString>;

// Builds an episode with fixed album 3 and artist 5; only its id is checked, against the songId in
// the mark request.
Song episode(qint64 id)
{
    Song s;
    s.id = id;
    s.albumId = 3;
    s.artistId = 5;
    s.artistName = QStringLiteral("讲台");
    return s;
}

// Path on the count host that receives usage marks; init serves "{}" there before each test.
const QString markPath = QStringLiteral("/api/app/song/mark-song-shared");

} // namespace

// Registered so these optional types can be columns in the press data table.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(std::optional<Song>)
Q_DECLARE_METATYPE(TestHost::Answer)

class TestSharePopupMenu : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Installed once in initTestCase and kept for the whole run; init clears its recorded calls.
    FakeShareSheet *m_sheet = nullptr;
    std::optional<AppFixture> m_app;
    // Points into m_app; cleanup nulls it before destroying the fixture.
    Scope *m_scope = nullptr;
    // Host of the short-link service; count below is the host that takes usage marks.
    const QString tiny = QStringLiteral("tiny.localhost");
    const QString count = QStringLiteral("count.cdn.localhost");

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        m_sheet = FakeShareSheet::install();
    }
    void init()
    {
        // Points tinyUrl, shareAudioUrl and dtUrl at the test host, then clears answers and
        // recorded requests, so each test's request counts start at zero.
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().tinyUrl = m_host.hostPort(tiny);
        GlobalCdnConfig::settings().shareAudioUrl = m_host.hostPort(QStringLiteral("share.localhost"));
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        m_host.clearAnswers();
        m_host.clearRequests();
        m_host.serve(count, markPath, TestHost::Answer::json("{}"));
        m_sheet->calls.clear();
        // The processor comes from the scope above all screens, made at its
        // first lookup, so an untouched scope proves no mark was asked for.
        m_app.emplace(AppParts().withoutQueue());
        m_scope = m_app->scope();
    }
    void cleanup()
    {
        m_scope = nullptr;
        m_app.reset();
    }

    // isShareUrl picks a ready link over the episode share page; answer is the short-link service
    // reply; fullUrl is what the button must send there; text is the expected share text.
    void press_data()
    {
        QTest::addColumn<bool>("isShareUrl");
        QTest::addColumn<QString>("shareUrl");
        QTest::addColumn<OptText>("author");
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptText>("src");
        QTest::addColumn<std::optional<Song>>("song");
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::addColumn<QString>("fullUrl");
        QTest::addColumn<QString>("text");

        const QString page = m_host.origin(QStringLiteral("share.localhost")) + "/share/share-audio-4.html?";
        const QString code = m_host.origin(tiny) + "/c0de";
        const auto shortened = TestHost::Answer::json(R"({"tinyUrl":"c0de"})");
        const OptText src = QStringLiteral("https://media.localhost/a.mp3");
        const std::optional<Song> none;

        // The name 专辑 and author 标题 go into the page query percent-encoded as UTF-8, poster stays
        // empty, src is appended as given and id=77 comes from the song. The reply code c0de joins
        // the tiny origin, and the text is author, name, a blank line, then that link.
        QTest::newRow("episode") << false << QString() << OptText(QStringLiteral("标题"))
                                 << QStringLiteral("专辑") << src << std::optional<Song>(episode(77))
                                 << shortened
                                 << page + "name=%E4%B8%93%E8%BE%91&author=%E6%A0%87%E9%A2%98&poster=&src="
                + *src + "&id=77" << QStringLiteral("标题\n专辑\n\n") + code;
        // Without a song the id parameter is left out and no mark is sent.
        QTest::newRow("episode page without episode")
            << false << QString() << OptText(QStringLiteral("a")) << QStringLiteral("b") << src << none
            << shortened << page + "name=b&author=a&poster=&src=" + *src << QStringLiteral("a\nb\n\n") + code;
        // A 500 from the short-link service makes the text fall back to the full page address.
        QTest::newRow("episode, short link fails")
            << false << QString() << OptText(QStringLiteral("a")) << QStringLiteral("b") << src
            << std::optional<Song>(episode(77)) << TestHost::Answer::withStatus(500)
            << page + "name=b&author=a&poster=&src=" + *src + "&id=77"
            << QStringLiteral("a\nb\n\n") + page + "name=b&author=a&poster=&src=" + *src + "&id=77";

        // Album share: ready link, encoded as a full address.
        const QString album
            = QStringLiteral("https://web.localhost/#/album?album={\"id\":1,\"name\":\"恩典 50%\"}");
        // Braces, quotes, non-ASCII, the space (%20) and the percent sign (%25) are encoded, while
        // ':' and ',' stay literal.
        const QString albumEncoded
            = QStringLiteral("https://web.localhost/#/"
                             "album?album=%7B%22id%22:1,%22name%22:%22%E6%81%A9%E5%85%B8%2050%25%22%7D");
        QTest::newRow("album") << true << album << OptText(QStringLiteral("恩典")) << QString() << OptText()
                               << none << shortened << albumEncoded << QStringLiteral("恩典\n\n\n") + code;
        // A dropped connection and an empty tinyUrl both fall back to the encoded full address in
        // the text.
        QTest::newRow("album, service drops the connection")
            << true << album << OptText(QStringLiteral("恩典")) << QString() << OptText() << none
            << TestHost::Answer::dropped() << albumEncoded << QStringLiteral("恩典\n\n\n") + albumEncoded;
        QTest::newRow("album, no code") << true << album << OptText(QStringLiteral("恩典")) << QString()
                                        << OptText() << none << TestHost::Answer::json(R"({"tinyUrl":""})")
                                        << albumEncoded << QStringLiteral("恩典\n\n\n") + albumEncoded;
        // With no author the first line and the subject are empty; the ready link is sent
        // unchanged, and song 78 is still marked.
        QTest::newRow("ready link with an episode")
            << true << QStringLiteral("https://web.localhost/x") << OptText() << QStringLiteral("n")
            << OptText() << std::optional<Song>(episode(78)) << shortened
            << QStringLiteral("https://web.localhost/x") << QStringLiteral("\nn\n\n") + code;
    }
    void press()
    {
        QFETCH(bool, isShareUrl);
        QFETCH(QString, shareUrl);
        QFETCH(OptText, author);
        QFETCH(QString, name);
        QFETCH(OptText, src);
        QFETCH(std::optional<Song>, song);
        QFETCH(TestHost::Answer, answer);
        QFETCH(QString, fullUrl);
        QFETCH(QString, text);
        m_host.serve(tiny, "/", answer);

        QWidget window;
        window.resize(500, 400);
        // The window is shown before the click so mapToGlobal gives its real position for the
        // expected origin.
        auto *button = new SharePopupMenuAndroid(&window);
        button->setIsShareUrl(isShareUrl);
        button->setShareUrl(shareUrl);
        button->setAuthor(author);
        button->setName(name);
        button->setSrc(src);
        button->setSong(song);
        window.show();
        QTest::mouseClick(button, Qt::LeftButton);

        QTRY_COMPARE(m_sheet->calls.size(), 1);
        QCOMPARE(m_sheet->calls[0].text, text);
        QCOMPARE(m_sheet->calls[0].subject, author.value_or(QString()));
        // The sheet is anchored to the top half of the button's window, in global coordinates.
        QCOMPARE(m_sheet->calls[0].origin,
            QRect(window.mapToGlobal(QPoint(0, 0)), QSize(window.width(), window.height() / 2)));

        // Exactly one short-link request goes out per press, even when it fails or is dropped.
        const auto shortLinkRequests = m_host.requestsTo(tiny, "/");
        QCOMPARE(shortLinkRequests.size(), 1);
        const auto sent = nlohmann::json::parse(shortLinkRequests[0].body.toStdString());
        QCOMPARE(QString::fromStdString(sent.at("fullUrl").get<std::string>()), fullUrl);

        // Without a song no mark processor is created in the scope and nothing reaches the count
        // host.
        if (!song) {
            QVERIFY(!m_scope->isCreated<AbpMarkBloc>());
            QCOMPARE(m_host.requestsTo(count, markPath).size(), 0);
            return;
        }
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
        const auto mark = nlohmann::json::parse(m_host.requestsTo(count, markPath)[0].body.toStdString());
        QCOMPARE(mark.at("songId").get<qint64>(), song->id);
    }

    // Screens without the root scope (or a test) hand the processor in.
    void injectedProcessor()
    {
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"c0de"})"));
        // With the root scope removed the button cannot look a processor up, so the mark must go
        // through the injected one; the app's scope never creates its own.
        Scope::setRoot(nullptr);
        auto bloc = AbpMarkBloc::create();
        SharePopupMenuAndroid button;
        button.setMarkBloc(bloc);
        button.setName(QStringLiteral("n"));
        button.setSong(episode(80));
        button.showMenuSelection();
        QTRY_COMPARE(m_sheet->calls.size(), 1);
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
        QVERIFY(!m_scope->isCreated<AbpMarkBloc>());
        bloc->close();
    }

    // A screen's own scope lies between the button and the app's: the mark
    // still reaches the app's processor.
    void markThroughAScreenScope()
    {
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"c0de"})"));
        QWidget screen;
        auto *screenScope = new Scope(&screen);
        screenScope->provideValue<QString>(std::make_shared<QString>(QStringLiteral("screen's own")));
        auto *button = new SharePopupMenuAndroid(new QWidget(&screen));
        button->setName(QStringLiteral("n"));
        button->setSong(episode(81));
        button->showMenuSelection();
        QVERIFY(m_scope->isCreated<AbpMarkBloc>());
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
        QTRY_COMPARE(m_sheet->calls.size(), 1);
    }

    // Two presses are two shares.
    void twoPresses()
    {
        m_host.serve(tiny, "/", TestHost::Answer::json(R"({"tinyUrl":"c0de"})"));
        SharePopupMenuAndroid button;
        button.setName(QStringLiteral("n"));
        // Two presses in a row are not merged: they make two sheet calls and two short-link
        // requests.
        button.showMenuSelection();
        button.showMenuSelection();
        QTRY_COMPARE(m_sheet->calls.size(), 2);
        QCOMPARE(m_host.requestsTo(tiny, "/").size(), 2);
    }
};

QTEST_MAIN(TestSharePopupMenu)
#include "tst_share_popup_menu.moc"
