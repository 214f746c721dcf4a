// The programme detail and archive screens offscreen, on the real processors,
// repositories and play queue, with the catalogue and episode lists served
// by the HTTPS test host and fakes only at the plug-in seams (audio player,
// share sheet, URL launcher): what each state shows, the header of each
// kind of programme, the programme share address, the sort order, the
// built-in list of programme 49, short-name mode, the queue a tapped row
// leaves behind, the room the list keeps for the floating record and the
// archive's tabs.
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "../providers/fake_audio_player.h"
#include "../repositories/catalogue_fixture.h"
#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "models/song_texts.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "providers/song_model.h"
#include "repositories/song_data_provider.h"
#include "scope/scope.h"
#include "screens/album_detail_screen.h"
#include "screens/artist_detail_header.h"
#include "screens/artist_detail_page.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_past_page.h"
#include "screens/artist_past_screen.h"
#include "screens/image_helper.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_item.h"
#include "screens/song_item_list.h"
#include "support/app_fixture.h"
#include "support/fake_share_sheet.h"
#include "support/records.h"
#include "support/test_host.h"
#include "json/json_reader.h"
#include "widgets/error_label.h"
#include "widgets/spinner.h"
#include "widgets/state_view.h"
#include "widgets/toast_layer.h"

using namespace std::chrono_literals;
using Answer = TestHost::Answer;
using Face = StateView::Face;
using namespace catalogue_fixture;

// Registers the fixture's Answer type and Artist with Qt's metatype system, so the data tables
// below can hold them as columns and QFETCH can read them back.
Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(Artist)

namespace {

// Host name of the short-link service; init points GlobalCdnConfig's tinyUrl at the test host's
// port under this name, and tests serve and count requests by it.
const QString kTiny = QStringLiteral("tiny.localhost");
// Used as the name of cxll() and as every episode's artistName; headers are expected to show it
// with one leading space.
const QString kName = QStringLiteral("晨曦灵粮");
const QString kOneword = QStringLiteral("每日灵修");

using records::with;

// The programme most tests open: id 12, short name "cxll" (which picks the episode file through
// songsPath) and category 3. programmeList gives "cxll" the same id, name and line, so short-name
// mode finds a matching programme.
Artist cxll()
{
    return with(records::listedProgramme(12, kName, QStringLiteral("cxll"), kOneword),
        [](Artist &a) { a.artistCategoryId = 3; });
}

// n episodes in file order, ids 1..n.
QByteArray episodes(int n)
{
    // Each entry gets a path, id, title, artist name and a date whose day is zero-padded to two
    // digits, so i = 3 gives "2024-01-03" and a path ending "ep3.mp3".
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= n; ++i) {
        list.push_back(
            { { "path", QStringLiteral("https://media.localhost/cxll/ep%1.mp3").arg(i).toStdString() },
                { "id", i }, { "title", QStringLiteral("第%1讲").arg(i).toStdString() },
                { "artistName", kName.toStdString() },
                { "time", QStringLiteral("2024-01-%1").arg(i, 2, 10, QLatin1Char('0')).toStdString() } });
    }
    // Serialised compactly; tests hand the bytes to Answer::json unchanged.
    return QByteArray::fromStdString(list.dump());
}

QByteArray programmeList(const QStringList &shortNames)
{
    // Builds the catalogue list that short-name mode searches. Only an exact "cxll" is ours and
    // gets id 12 and kName; every other short name takes the next id from 20 up and uses itself as
    // its name.
    nlohmann::json list = nlohmann::json::array();
    qint64 id = 20;
    for (const QString &shortName : shortNames) {
        // An exact match only: "cxll2" is not ours, which lets a data row test a near-miss short
        // name.
        const bool ours = shortName == QLatin1String("cxll");
        // The counter moves only for other programmes, so {"other", "cxll"} gives ids 20 and 12,
        // while {"other", "cxll2"} gives 20 and 21.
        list.push_back({ { "id", ours ? 12 : id++ }, { "sort", 1 },
            { "name", (ours ? kName : shortName).toStdString() }, { "artistCategoryId", 3 },
            { "oneword", kOneword.toStdString() }, { "shortName", shortName.toStdString() } });
    }
    return QByteArray::fromStdString(list.dump());
}

// Reduces a song list to its ids in display order, so order checks can be compared against
// range().
QList<qint64> idsOf(const QList<Song> &songs)
{
    QList<qint64> ids;
    for (const Song &s : songs)
        ids << s.id;
    return ids;
}

// Inclusive in either direction: range(4, 1) gives 4, 3, 2, 1, range(1, 4) gives 1, 2, 3, 4, and
// equal ends give one id.
QList<qint64> range(qint64 from, qint64 to)
{
    QList<qint64> ids;
    // The step and the end test both follow the direction set by comparing from and to, so a
    // descending range counts down to `to` instead of stopping at once.
    for (qint64 i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        ids << i;
    return ids;
}

// As far down as the list goes. The header takes the first part of the
// way, so the list is asked again until it stays.
void scrollToEnd(QAbstractScrollArea *list)
{
    // At most ten tries, 20 ms apart. When the maximum still moves after that, the function
    // returns without failing, and the caller's own checks on the last row report it.
    QScrollBar *bar = list->verticalScrollBar();
    for (int i = 0; i < 10; ++i) {
        bar->setValue(bar->maximum());
        QTest::qWait(20);
        // The value equal to the maximum after the wait means the list has stopped growing under
        // the scroll.
        if (bar->value() == bar->maximum())
            return;
    }
}

// Rectangles of widgets with different parents can only be compared or intersected once both are
// mapped into the same window coordinates.
QRect inWindow(const QWidget *w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// Accepts only assets/r0.jpeg through assets/r8.jpeg, nine names, and captures the digit so a test
// can count which banners were drawn.
const QRegularExpression kBanner(QStringLiteral("^assets/r([0-8])\\.jpeg$"));

} // namespace

// The test host, both fakes and the screen factories last for the whole run; the app fixture, with
// its scope, model and navigator, is built anew for every test.
class TestArtistDetail : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Installed once in initTestCase; its recorded calls are cleared in init so every test starts
    // counting from zero.
    FakeShareSheet *m_sheet = nullptr;
    // Installed once; init empties its lists and sets it to report success again, since
    // contactWithoutBrowser turns that off.
    FakeUrlLauncher *m_launcher = nullptr;
    // Optional so that init can emplace a fresh fixture and cleanup can destroy it between tests.
    std::optional<AppFixture> m_app;
    // Used to ask whether a bloc has been created within this test's app.
    Scope *m_scope = nullptr;
    // The play queue; tests seed it before opening a page or read the queue a tapped row leaves
    // behind.
    std::shared_ptr<SongModel> m_model;
    // A QPointer, so it reads null rather than dangling once the fixture that owns the navigator
    // is gone.
    QPointer<Navigator> m_navigator;

    // Builds the episode file path from a short name: "cxll" gives "/all_cxll_songs.json" on
    // kJsonHost.
    static QString songsPath(const QString &key)
    {
        return QStringLiteral("/all_") + key + QStringLiteral("_songs.json");
    }

    // Pushes with no transition, so the screen is the navigator's current page straight away, and
    // returns the pointer it was given so calls can chain.
    template <typename Screen> Screen *open(Screen *screen)
    {
        m_navigator->push(PageRoute { screen, QString(), PageTransition::None });
        return screen;
    }

    // Opens a detail screen built from a whole programme record (not short-name mode) and returns
    // the page inside it.
    ArtistDetailPage *openProgramme(const Artist &artist)
    {
        return open(new ArtistDetailScreen(artist))->detailPage();
    }

    // Counts every recorded request to a host, whatever the path, so a test can prove a host was
    // never contacted.
    int requestsToHost(const QString &host) const
    {
        int n = 0;
        for (const TestHost::Request &r : m_host.requests())
            n += r.host == host ? 1 : 0;
        return n;
    }

    // False for a null widget. Otherwise it asks whether the widget would show within the
    // ancestor, without regard to whether the ancestor itself is shown.
    static bool shownIn(const QWidget *w, const QWidget *ancestor) { return w && w->isVisibleTo(ancestor); }

private Q_SLOTS:
    // Runs once before any test; a test host that fails to start stops the whole run here.
    void initTestCase()
    {
        registerScreenFactories();
        QVERIFY(start(m_host));
        m_sheet = FakeShareSheet::install();
        m_launcher = FakeUrlLauncher::install();
    }

    // Runs before every test. The host forgets earlier routes and requests, and its fallback
    // becomes 404, so any path a test does not serve fails unless the test sets a different
    // fallback.
    void init()
    {
        reset(m_host);
        m_host.setFallback(Answer::withStatus(404));
        // Image, web-app, short-link and CDN addresses all point at test names, so the expected
        // share and poster URLs below can be spelled out in full.
        GlobalCdnConfig::settings().img = QStringLiteral("img.test");
        GlobalCdnConfig::settings().webAppUrl = QStringLiteral("web.test");
        GlobalCdnConfig::settings().tinyUrl = m_host.hostPort(kTiny);
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        m_sheet->calls.clear();
        m_launcher->asked.clear();
        m_launcher->launched.clear();
        m_launcher->launchResult = true;

        // A fresh app with a 420×760 navigator for every test, shown before the test starts;
        // showing it must succeed.
        m_app.emplace(AppParts().withNavigator(420, 760));
        m_scope = m_app->scope();
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        QVERIFY(m_app->show());
    }

    // The test's own share of the model is released and the scope pointer cleared before the
    // fixture that provides them is destroyed.
    void cleanup()
    {
        m_model.reset();
        m_scope = nullptr;
        m_app.reset();
    }

    // Record mode: the header stands from the start whatever the list does;
    // the list part shows each state in its 300-high band.
    void listStates_data()
    {
        // Each row pairs one answer for the episode file with the face the list band should end in
        // and, when loaded, the row count.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Face>("face");
        QTest::addColumn<int>("rows");

        Answer slow = Answer::json(episodes(2));
        // The five-second delay keeps the answer from arriving before the test checks the loading
        // face.
        slow.delay = 5s;
        QTest::newRow("loading") << slow << Face::Loading << 0;
        QTest::newRow("episodes") << Answer::json(episodes(3)) << Face::Loaded << 3;
        QTest::newRow("no episodes") << Answer::json("[]") << Face::Loaded << 0;
        QTest::newRow("server error") << Answer::withStatus(500) << Face::Error << 0;
        QTest::newRow("dropped connection") << Answer::dropped() << Face::Error << 0;
        // An object rather than an array, and an episode with no path, both end in the error face,
        // the same as transport failures.
        QTest::newRow("not a list") << Answer::json(R"({"id":1})") << Face::Error << 0;
        QTest::newRow("episode without path") << Answer::json(R"([{"id":1}])") << Face::Error << 0;
    }
    void listStates()
    {
        QFETCH(Answer, answer);
        QFETCH(Face, face);
        QFETCH(int, rows);
        // Only the programme's episode path is served; everything else gets the 404 fallback.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), answer);

        ArtistDetailPage *page = openProgramme(cxll());
        StateView *states = page->states();
        // Checked before anything is answered: a page opened with a whole programme never starts
        // with the plain header.
        QVERIFY(!page->header()->isPlain());
        // The loading row checks at once, without waiting, and stops before the answer could land.
        if (face == Face::Loading) {
            QCOMPARE(states->face(), Face::Loading);
            QVERIFY(states->spinner()->isVisible());
            QCOMPARE(states->height(), ArtistDetailPage::bandHeight);
            return;
        }
        // The header is checked again after loading to show that neither success nor failure of
        // the list turns it plain.
        QTRY_COMPARE(states->face(), face);
        QVERIFY(!page->header()->isPlain());
        QCOMPARE(page->header()->titleText(), QStringLiteral(" ") + kName);
        if (face == Face::Error) {
            QCOMPARE(states->errorLabel()->text(), QStringLiteral("未获取到资源，请稍后再试"));
            QVERIFY(states->errorLabel()->isVisible());
            QCOMPARE(states->errorLabel()->color(), ErrorLabel::red());
            // The error face keeps the same band height as the loading face.
            QCOMPARE(states->height(), ArtistDetailPage::bandHeight);
            return;
        }
        QCOMPARE(page->list()->count(), rows);
        QVERIFY(page->list()->isVisible());
    }

    void header_data()
    {
        // Each row gives the programme and whether the sort button, the contact button and the
        // archive chip should show, plus the expected background source.
        QTest::addColumn<Artist>("artist");
        QTest::addColumn<bool>("sort");
        QTest::addColumn<bool>("contact");
        QTest::addColumn<bool>("past");
        QTest::addColumn<QString>("background"); // empty: one of the banners

        QTest::newRow("artwork, archive and contact page") << with(cxll(), [](Artist &a) {
            a.artMedium = QStringLiteral("art/cxll.jpg");
            a.past = true;
            a.cbox = QStringLiteral("https://contact.test/cxll?from=app");
        }) << true << true << true << QStringLiteral("https://img.test/art/cxll.jpg");
        QTest::newRow("no artwork: a banner") << cxll() << true << false << false << QString();
        // The chip shows even when past is false, so the past column stays true here.
        QTest::newRow("archive flag false still shows the chip")
            << with(cxll(), [](Artist &a) { a.past = false; }) << true << false << true << QString();
        // Id 49 alone hides the sort button.
        QTest::newRow("programme 49 has no sort")
            << with(cxll(), [](Artist &a) { a.id = 49; }) << false << false << false << QString();
        // A programme named by a date, with no category, still gets the sort button.
        QTest::newRow("date programme sorts") << with(cxll(), [](Artist &a) {
            a.id = 20240315;
            a.name = a.shortName = QStringLiteral("20240315");
            a.oneword = QStringLiteral("星期五");
            a.artistCategoryId.reset();
        }) << true << false << false << QString();
    }
    void header()
    {
        QFETCH(Artist, artist);
        QFETCH(bool, sort);
        QFETCH(bool, contact);
        QFETCH(bool, past);
        QFETCH(QString, background);
        // Any path answers an empty list, so whatever file the row's programme asks for, the page
        // reaches the loaded face.
        m_host.setFallback(Answer::json("[]"));

        ArtistDetailPage *page = openProgramme(artist);
        ArtistDetailHeader *header = page->header();
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        // Once loaded, and before any scrolling, the header sits at its full height.
        QCOMPARE(header->height(), ArtistDetailHeader::expandedHeight);
        QCOMPARE(header->titleText(), QStringLiteral(" ") + artist.name);
        QVERIFY(header->findChild<QLabel *>(QStringLiteral("titleLabel"))->isVisible());
        QCOMPARE(shownIn(header->sortButton(), header), sort);
        QCOMPARE(shownIn(header->contactButton(), header), contact);
        QCOMPARE(shownIn(header->pastChip(), header), past);
        QVERIFY(shownIn(header->shareButton(), header));
        // Every control, shown or hidden, must carry an accessible name and the pointing-hand
        // cursor.
        for (QWidget *control : std::initializer_list<QWidget *> {
                 header->sortButton(), header->contactButton(), header->shareButton(), header->pastChip() }) {
            QVERIFY(!control->accessibleName().isEmpty());
            QCOMPARE(control->cursor().shape(), Qt::PointingHandCursor);
        }

        // With no artwork the background is one of the bundled banners, and its image must
        // actually load.
        if (background.isEmpty()) {
            QVERIFY2(
                kBanner.match(header->backgroundSource()).hasMatch(), qPrintable(header->backgroundSource()));
            QVERIFY(!header->backgroundImage().isNull());
        } else {
            QCOMPARE(header->backgroundSource(), background);
        }

        // The share button is set up for the programme, not an episode: author is the name, name
        // is the line, the poster is the short name plus ".png" under the image host, and the
        // address comes from _getArtistShareUrl, with no song and no source.
        SharePopupMenuAndroid *share = header->shareButton();
        QCOMPARE(share->author(), std::optional<QString>(artist.name));
        QCOMPARE(share->name(), artist.oneword);
        QCOMPARE(share->poster(),
            std::optional<QString>(QStringLiteral("https://img.test/") + artist.shortName + ".png"));
        QVERIFY(share->isShareUrl());
        QCOMPARE(share->shareUrl(), ArtistDetailPage::_getArtistShareUrl(artist));
        QVERIFY(!share->song());
        QVERIFY(!share->src());
        QCOMPARE(share->iconColor(), QColor(Qt::white));

        // One click hands exactly the cbox address to the launcher.
        if (contact) {
            QTest::mouseClick(header->contactButton(), Qt::LeftButton);
            QCOMPARE(m_launcher->launched, QList<QUrl> { QUrl(*artist.cbox) });
        }
    }

    // With no browser to take it, the contact page says so instead of
    // doing nothing.
    void contactWithoutBrowser()
    {
        // The fallback lets the page load, and the fake launcher reports that nothing opened the
        // address.
        m_host.setFallback(Answer::json("[]"));
        m_launcher->launchResult = false;
        ArtistDetailPage *page = openProgramme(
            with(cxll(), [](Artist &a) { a.cbox = QStringLiteral("https://contact.test/cxll"); }));
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        QTest::mouseClick(page->header()->contactButton(), Qt::LeftButton);
        // The address is still passed to the launcher once; the failure then shows as a toast on
        // the window's toast layer.
        QCOMPARE(m_launcher->launched, QList<QUrl> { QUrl(QStringLiteral("https://contact.test/cxll")) });
        const ToastLayer *layer = page->window()->findChild<ToastLayer *>();
        QVERIFY(layer);
        QCOMPARE(layer->currentText(), QStringLiteral("无法打开网页"));
    }

    // Drawn anew each time a header is built: always one of the nine, all
    // nine turn up, and every one ships as a landscape picture.
    void bannerIndexWithinRange()
    {
        // A header that is never shown is enough here, since only the chosen source and the asset
        // files are read.
        ArtistDetailHeader header;
        QSet<int> seen;
        // 150 draws; if each banner is equally likely, one of the nine is missed with a
        // probability of about 2 in 10 million, so missing banners mean they cannot be drawn.
        for (int i = 0; i < 150; ++i) {
            header.setArtist(cxll());
            const QRegularExpressionMatch m = kBanner.match(header.backgroundSource());
            QVERIFY2(m.hasMatch(), qPrintable(header.backgroundSource()));
            seen.insert(m.captured(1).toInt());
        }
        // The count of distinct banners seen must equal bannerCount, and the regular expression
        // already limited each draw to indices 0 to 8.
        QCOMPARE(seen.size(), ImageHelper::bannerCount);
        for (int n = 0; n < ImageHelper::bannerCount; ++n) {
            // Each index maps through assetUrl to the resource path ":/assets/rN.jpeg", which must
            // load as an image wider than it is tall.
            const QString resource = ImageHelper::resourcePath(ImageHelper::assetUrl(n));
            QCOMPARE(resource, QStringLiteral(":/assets/r%1.jpeg").arg(n));
            const QImage picture(resource);
            QVERIFY2(!picture.isNull(), qPrintable(resource));
            QVERIFY(picture.width() > picture.height());
        }
    }

    void shareAddress_data()
    {
        // Each row pairs a programme with the exact address _getArtistShareUrl must build for it.
        QTest::addColumn<Artist>("artist");
        QTest::addColumn<QString>("address");

        // Sets every member, including hidden and cbox; the expected address holds neither, and
        // its keys come in a fixed order: id, name, oneword, artMedium, shortName,
        // artistCategoryId, sort, past.
        Artist every = cxll();
        every.id = 7;
        every.sort = 3;
        every.artistCategoryId = 2;
        every.artMedium = QStringLiteral("cxll_m.jpg");
        every.hidden = true;
        every.past = false;
        every.cbox = QStringLiteral("https://c.test/cxll");
        // Chinese text stays as raw characters inside the JSON; nothing in this address is
        // percent-encoded.
        QTest::newRow("Chinese, every member")
            << every
            << QStringLiteral(
                   "https://web.test/#/"
                   "artist?artist={\"id\":7,\"name\":\"晨曦灵粮\",\"oneword\":\"每日灵修\","
                   "\"artMedium\":\"cxll_m.jpg\",\"shortName\":\"cxll\",\"artistCategoryId\":2,\"sort\":3,"
                   "\"past\":false}");

        // Members left unset come out as JSON null: artMedium and past because cxll() leaves them
        // unset, and the category because it is reset here.
        Artist bare = cxll();
        bare.artistCategoryId.reset();
        bare.hidden = false;
        bare.cbox = QStringLiteral("https://c.test/x");
        QTest::newRow("absent members are null")
            << bare
            << QStringLiteral(
                   "https://web.test/#/"
                   "artist?artist={\"id\":12,\"name\":\"晨曦灵粮\",\"oneword\":\"每日灵修\","
                   "\"artMedium\":null,\"shortName\":\"cxll\",\"artistCategoryId\":null,\"sort\":1,"
                   "\"past\":null}");

        // A double quote becomes \" and a backslash becomes \\, while the slash, the space and the
        // percent sign are left as they are.
        Artist marks = cxll();
        marks.name = QStringLiteral("说\"来\"");
        marks.oneword = QStringLiteral("a/b\\c 50%");
        marks.past = true;
        QTest::newRow("quotes and backslashes escaped, the rest as it is")
            << marks
            << QStringLiteral("https://web.test/#/artist?artist={\"id\":12,\"name\":\"说\\\"来\\\"\","
                              "\"oneword\":\"a/b\\\\c 50%\",\"artMedium\":null,\"shortName\":\"cxll\","
                              "\"artistCategoryId\":3,\"sort\":1,\"past\":true}");
    }
    void shareAddress()
    {
        QFETCH(Artist, artist);
        QFETCH(QString, address);
        // Besides the exact text, the address must never contain the names of the two members it
        // leaves out.
        const QString built = ArtistDetailPage::_getArtistShareUrl(artist);
        QCOMPARE(built, address);
        QVERIFY(!built.contains(QLatin1String("hidden")));
        QVERIFY(!built.contains(QLatin1String("cbox")));

        // The programme route reads the query back into the same programme,
        // less what the address leaves out.
        const QString query = built.section(QStringLiteral("artist="), 1);
        // The section holds everything after the first "artist=", that is the JSON object, which
        // is parsed and read back through Artist::fromJson.
        const auto doc = json::Document::parse(query.toUtf8());
        const Artist back = Artist::fromJson(doc->root());
        // hidden and cbox are cleared because the address never carries them; every other member
        // must come back equal.
        Artist expected = artist;
        expected.hidden.reset();
        expected.cbox.reset();
        QCOMPARE(back, expected);
    }

    // The share button asks for a short link of the whole address, encoded
    // as a full address, and shares the programme's name and line with it.
    void shareButtonSharesProgrammeLink()
    {
        // The short-link service answers every request with the code "c0de".
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(1)));
        m_host.serve(kTiny, QStringLiteral("/"), Answer::json(R"({"tinyUrl":"c0de"})"));
        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE(page->states()->face(), Face::Loaded);

        QTest::mouseClick(page->header()->shareButton(), Qt::LeftButton);
        QTRY_COMPARE(m_sheet->calls.size(), 1);
        // The shared text is the name, the line, an empty line, then the test host's short-link
        // origin with "/c0de"; the subject is the name alone.
        QCOMPARE(m_sheet->calls[0].text, kName + "\n" + kOneword + "\n\n" + m_host.origin(kTiny) + "/c0de");
        QCOMPARE(m_sheet->calls[0].subject, kName);

        // One button press makes exactly one short-link request.
        const auto requests = m_host.requestsTo(kTiny, QStringLiteral("/"));
        QCOMPARE(requests.size(), 1);
        const QString fullUrl = QString::fromStdString(
            nlohmann::json::parse(requests[0].body.toStdString()).at("fullUrl").get<std::string>());
        // Decoded, fullUrl is exactly the share address; encoded, it keeps ':' and ',' but turns
        // "{" into %7B and '"' into %22.
        QCOMPARE(QUrl::fromPercentEncoding(fullUrl.toUtf8()), ArtistDetailPage::_getArtistShareUrl(cxll()));
        QVERIFY(fullUrl.startsWith(QLatin1String("https://web.test/#/artist?artist=%7B%22id%22:12,")));
        // Every character of the encoded address is printable ASCII other than a space, and no raw
        // quote or brace is left.
        for (const QChar c : fullUrl)
            QVERIFY2(c.unicode() > 0x20 && c.unicode() < 0x7f && c != '"' && c != '{', qPrintable(fullUrl));
        // A programme share carries no episode: no shared mark.
        QVERIFY(!m_scope->isCreated<AbpMarkBloc>());
    }

    // The first press asks for the reversed list, the second for the
    // normal one again; the record's header stays as it was built.
    void sortTwice()
    {
        // Four episodes, ids 1 to 4 in file order.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(4)));
        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        // The file's newest entries come last; the list shows them first.
        QCOMPARE(idsOf(page->list()->songs()), range(4, 1));
        QVERIFY(!page->isReversed());
        const QString background = page->header()->backgroundSource();

        // First press: ascending 1 to 4; second press: descending again, as on first load.
        const QList<QList<qint64>> expected { range(1, 4), range(4, 1) };
        for (int press = 0; press < 2; ++press) {
            QTest::mouseClick(page->header()->sortButton(), Qt::LeftButton);
            QCOMPARE(page->isReversed(), press == 0);
            // Each press sends the list back to loading at once, before its new answer arrives,
            // while the header stays a full header.
            QCOMPARE(page->states()->face(), Face::Loading);
            QVERIFY(!page->header()->isPlain());
            QTRY_COMPARE(page->states()->face(), Face::Loaded);
            QCOMPARE(idsOf(page->list()->songs()), expected[press]);
        }
        // Three fetches of the same file, one on opening and one per press, so the order is not
        // applied to a kept copy.
        QCOMPARE(m_host.requestsTo(kJsonHost, songsPath(QStringLiteral("cxll"))).size(), 3);
        // Sorting does not draw a new banner; the background chosen when the header was built
        // stays.
        QCOMPARE(page->header()->backgroundSource(), background);
    }

    void programme49LoadsBuiltInList()
    {
        // Id 49 decides the built-in list; the short name is set to "dp" to match the bundled
        // asset's name.
        const Artist dp = with(cxll(), [](Artist &a) {
            a.id = 49;
            a.shortName = QStringLiteral("dp");
        });
        ArtistDetailPage *page = openProgramme(dp);
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        QVERIFY(!page->header()->sortButton()->isVisibleTo(page->header()));
        // The expected list is the bundled dp_all_songs.json parsed with the current CDN settings,
        // the same input the page is expected to show.
        const QList<Song> builtIn
            = parseSong(asset(QStringLiteral("dp_all_songs.json")), GlobalCdnConfig::snapshot());
        QVERIFY(!builtIn.isEmpty());
        QCOMPARE(page->list()->songs(), builtIn);
        // Not one request reaches the episode host; with the 404 fallback in place, a fetch would
        // have ended in the error face.
        QCOMPARE(requestsToHost(kJsonHost), 0);
    }

    // Short-name mode: a plain bar until the programme is found; then its
    // header. Any failure leaves the plain bar over the red text.
    void shortNameMode_data()
    {
        // programmes is served at /artist.json on the catalogue host, songs at the cxll episode
        // path; found tells whether the page should end loaded with a full header.
        QTest::addColumn<Answer>("programmes");
        QTest::addColumn<Answer>("songs");
        QTest::addColumn<bool>("found");

        const Answer others
            = Answer::json(programmeList({ QStringLiteral("other"), QStringLiteral("cxll2") }));
        const Answer ours = Answer::json(programmeList({ QStringLiteral("other"), QStringLiteral("cxll") }));
        QTest::newRow("no programme has the short name") << others << Answer::json(episodes(2)) << false;
        QTest::newRow("programme list fails")
            << Answer::withStatus(500) << Answer::json(episodes(2)) << false;
        QTest::newRow("found") << ours << Answer::json(episodes(2)) << true;
        // The programme is found but its episodes fail, which must end in the same plain-bar
        // failure as not finding it.
        QTest::newRow("found, episodes fail") << ours << Answer::withStatus(503) << false;
    }
    void shortNameMode()
    {
        QFETCH(Answer, programmes);
        QFETCH(Answer, songs);
        QFETCH(bool, found);
        m_host.serve(kCatalogHost, QStringLiteral("/artist.json"), programmes);
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), songs);

        // Built from the short name alone, with no programme record, which puts the page in
        // short-name mode.
        ArtistDetailPage *page = open(new ArtistDetailScreen(QStringLiteral("cxll")))->detailPage();
        ArtistDetailHeader *header = page->header();
        QVERIFY(page->isShortNameMode());
        // Plain from the first frame, before either answer arrives.
        QVERIFY(header->isPlain());
        // Waits for whichever final face arrives, then checks that it is the right one.
        QTRY_VERIFY(page->states()->face() == Face::Loaded || page->states()->face() == Face::Error);

        if (found) {
            QCOMPARE(page->states()->face(), Face::Loaded);
            QVERIFY(page->artist());
            QCOMPARE(page->artist()->shortName, QStringLiteral("cxll"));
            QVERIFY(!header->isPlain());
            QCOMPARE(header->titleText(), QStringLiteral(" ") + kName);
            QVERIFY(header->sortButton()->isVisibleTo(header));
            // Two episodes shown newest first: ids 2, 1.
            QCOMPARE(idsOf(page->list()->songs()), range(2, 1));
            return;
        }
        QCOMPARE(page->states()->face(), Face::Error);
        QCOMPARE(page->states()->errorLabel()->text(), QStringLiteral("未获取到资源，请稍后再试"));
        QVERIFY(page->states()->errorLabel()->isVisible());
        QVERIFY(header->isPlain());
        // On failure the header stays collapsed, and its title, buttons and chip all stay hidden.
        QCOMPARE(header->height(), ArtistDetailHeader::collapsedHeight);
        for (QWidget *w :
            std::initializer_list<QWidget *> { header->findChild<QLabel *>(QStringLiteral("titleLabel")),
                header->sortButton(), header->shareButton(), header->contactButton(), header->pastChip() })
            QVERIFY2(!w->isVisibleTo(header), qPrintable(w->objectName()));
    }

    // The third episode of ten: the queue holds the ten, index 2, the
    // programme as its source and no album; the player starts that episode.
    void tapFillsQueueAndPlays()
    {
        // Ten episodes, so the list shows ids 10 down to 1 and the third row holds id 8.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(10)));
        // An album in the queue beforehand shows that tapping a programme row clears it.
        Album before;
        before.id = 3;
        before.name = QStringLiteral("旧专辑");
        m_model->setCurrentAlbum(before);

        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        auto *floating = page->findChild<QWidget *>(QStringLiteral("floatingRecord"));
        QVERIFY(floating);
        // The floating record stays hidden while the queue is empty.
        QVERIFY(!floating->isVisible()); // no queue yet

        SongItem *row = page->list()->rowAt(2);
        QVERIFY(row);
        // On the card's own margin, left of the texts.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));

        const QList<Song> shown = page->list()->songs();
        QVERIFY(m_model->songs());
        // The queue is the list as shown, newest first, not the file order, so index 2 is
        // shown.at(2).
        QCOMPARE(*m_model->songs(), shown);
        QCOMPARE(m_model->currentIndex(), 2);
        QCOMPARE(m_model->currentArtist(), std::optional<Artist>(cxll()));
        QVERIFY(!m_model->currentAlbum());
        // The tap pushes the player page, set to start playing on its own.
        auto *player = qobject_cast<PlayPage *>(m_navigator->currentPage());
        QVERIFY(player);
        QVERIFY(player->autoPlay());
        // The fixture's audio player is the fake, which records each play call as "play " followed
        // by the path.
        auto *audio = static_cast<FakeAudioPlayer *>(m_model->audioPlayer());
        QTRY_VERIFY(audio->calls.contains(QStringLiteral("play ") + shown.at(2).path));
        QVERIFY(floating->isVisibleTo(page));
    }

    // The floating record lay over the last episode's share button, and the
    // list could not scroll it out. While the record shows, the list ends
    // with room for it, whether the queue came before the page or while it
    // showed, so the button comes out clear and shares its episode.
    void lastEpisodeComesOutFromUnderTheRecord_data()
    {
        // Whether the queue exists before the page opens or is filled while the page is on screen.
        QTest::addColumn<bool>("queueFirst");
        QTest::newRow("queue set before the page") << true;
        QTest::newRow("queue set while the page shows") << false;
    }
    void lastEpisodeComesOutFromUnderTheRecord()
    {
        QFETCH(bool, queueFirst);
        // Thirty episodes, enough for the list to scroll.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(30)));
        m_host.serve(kTiny, QStringLiteral("/"), Answer::json(R"({"tinyUrl":"c0de"})"));
        // An unrelated song, used only to make the queue non-empty so the record shows.
        Song queued;
        queued.id = 900;
        queued.path = QStringLiteral("https://media.localhost/other/900.mp3");
        if (queueFirst)
            m_model->setSongs({ queued });

        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        SongItemList *list = page->list();
        QScrollBar *bar = list->verticalScrollBar();
        // Waits until the list has a real scroll range before measuring it.
        QTRY_VERIFY(list->isVisible() && bar->maximum() > 0);
        // Laid out down to the page's bottom edge, where the record floats.
        QTRY_COMPARE(inWindow(list).bottom(), inWindow(page).bottom());
        auto *record = page->findChild<QWidget *>(QStringLiteral("floatingRecord"));
        QVERIFY(record);
        if (!queueFirst) {
            QVERIFY(!record->isVisible());
            // With no record showing, the list's end sits flush with its bottom edge; filling the
            // queue must add exactly the record's side plus its margin to the scroll range.
            const int flush = bar->maximum();
            m_model->setSongs({ queued });
            QTRY_COMPARE(
                bar->maximum(), flush + ArtistDetailPage::recordSide + ArtistDetailPage::recordMargin);
        }
        QVERIFY(record->isVisible());

        // With the list scrolled to its end, the last row must be built and its share button
        // visible.
        scrollToEnd(list);
        const int last = list->count() - 1;
        QVERIFY(list->rowAt(last));
        auto *share = list->rowAt(last)->findChild<QToolButton *>(QStringLiteral("shareButton"));
        QVERIFY(share && share->isVisible());
        // Window coordinates let the button and the record be compared even though they have
        // different parents.
        QVERIFY(!inWindow(share).intersects(inWindow(record)));
        // Nothing else lies over it either: a click at its middle reaches it.
        const QPoint middle = inWindow(share).center();
        // Hit testing at the button's centre proves that no other widget covers it.
        QWidget *hit = m_navigator->childAt(middle);
        QVERIFY(hit == share || share->isAncestorOf(hit));
        // The click goes through the widget actually found there, with the point mapped into that
        // widget's coordinates.
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_navigator.get(), middle));

        QTRY_COMPARE(m_sheet->calls.size(), 1);
        // The share sheet opens for the last episode shown, titled the way SongTexts titles it.
        QCOMPARE(m_sheet->calls[0].subject, SongTexts::title(list->songs().last()));
    }

    // A long programme: rows exist only for what is on screen, and a row far
    // down still plays its own episode.
    void tenThousandEpisodes()
    {
        // Ten thousand episodes; loading gets up to 20 seconds.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(10000)));
        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE_WITH_TIMEOUT(page->states()->face(), Face::Loaded, 20000);
        SongItemList *list = page->list();
        QCOMPARE(list->count(), 10000);
        // Rows are built only for what is on screen: no more than 20 row widgets for 10,000
        // entries.
        QVERIFY2(list->rowWidgetCount() <= 20, qPrintable(QString::number(list->rowWidgetCount())));

        // Moving to index 9000 must also collapse the header fully.
        list->scrollToIndex(9000);
        // The header gave up its room to the list on the way down.
        QCOMPARE(page->header()->collapse(), ArtistDetailHeader::collapseRange);
        QTRY_VERIFY(list->rowAt(9000));
        QVERIFY(list->rowWidgetCount() <= 20);
        SongItem *row = list->rowAt(9000);
        // The row built at index 9000 holds the matching episode, id 1000, since the list runs
        // from 10000 down to 1.
        QCOMPARE(row->song().id, list->songs().at(9000).id);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
        // The queue holds all 10,000 episodes with index 9000, not just the rows that exist as
        // widgets.
        QCOMPARE(m_model->currentIndex(), 9000);
        QCOMPARE(m_model->length(), 10000);
        QVERIFY(qobject_cast<PlayPage *>(m_navigator->currentPage()));
    }

    // The texts can be selected, and a click on a row's title still taps
    // the row.
    void selectableTextKeepsRowsTappable()
    {
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(3)));
        ArtistDetailPage *page = openProgramme(cxll());
        QTRY_COMPARE(page->states()->face(), Face::Loaded);
        auto *headerTitle = page->header()->findChild<QLabel *>(QStringLiteral("titleLabel"));
        // The header title can be selected with the mouse.
        QVERIFY(headerTitle->textInteractionFlags() & Qt::TextSelectableByMouse);

        SongItem *row = page->list()->rowAt(0);
        QVERIFY(row);
        auto *title = row->findChild<QLabel *>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        QVERIFY(title->textInteractionFlags() & Qt::TextSelectableByMouse);
        // The row's title label is selectable too, yet a click on it still opens the player at
        // that row.
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(4, title->height() / 2));
        QTRY_VERIFY(qobject_cast<PlayPage *>(m_navigator->currentPage()));
        QCOMPARE(m_model->currentIndex(), 0);
        QCOMPARE(m_model->length(), 3);
    }

    void pastChipOpensArchive()
    {
        // The archive fetches "/cxll_albums.json" from the catalogue host, named after the short
        // name; an empty list is enough here.
        m_host.serve(kJsonHost, songsPath(QStringLiteral("cxll")), Answer::json(episodes(1)));
        m_host.serve(kCatalogHost, QStringLiteral("/cxll_albums.json"), Answer::json("[]"));
        // past is false, and the chip still opens the archive.
        const Artist programme = with(cxll(), [](Artist &a) { a.past = false; });
        ArtistDetailPage *page = openProgramme(programme);
        QTRY_COMPARE(page->states()->face(), Face::Loaded);

        QTest::mouseClick(page->header()->pastChip(), Qt::LeftButton);
        auto *archive = qobject_cast<ArtistPastScreen *>(m_navigator->currentPage());
        QVERIFY(archive);
        // The archive page holds the same programme record, and its title label is named for
        // screen readers after the programme.
        QCOMPARE(archive->pastPage()->artist(), programme);
        QCOMPARE(
            archive->pastPage()->findChild<QLabel *>(QStringLiteral("titleLabel"))->accessibleName(), kName);
        // Opening the archive makes exactly one fetch of the album file.
        QTRY_COMPARE(m_host.requestsTo(kCatalogHost, QStringLiteral("/cxll_albums.json")).size(), 1);
    }

    void archiveStates_data()
    {
        // Each row gives the album file's answer, the expected face and the tab labels in order.
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<Face>("face");
        QTest::addColumn<QStringList>("tabs");

        // Two entries: the first with a category of id 12 and two albums, the second with no
        // category and one album.
        const QByteArray two = R"([
            {"id":1,"title":"2023 年","albumCategory":{"id":12,"name":"讲道","image":"c12.png"},
             "albums":[{"id":501,"name":"恩典之路","songCount":3},{"id":502,"name":"信心","songCount":5}]},
            {"id":2,"title":"2022 年","albums":[{"id":503,"name":"盼望","songCount":2}]}])";
        Answer slow = Answer::json("[]");
        slow.delay = 5s;
        QTest::newRow("loading") << slow << Face::Loading << QStringList();
        QTest::newRow("two entries") << Answer::json(two) << Face::Loaded
                                     << QStringList { QStringLiteral("2023 年"), QStringLiteral("2022 年") };
        QTest::newRow("empty archive") << Answer::json("[]") << Face::Loaded << QStringList();
        QTest::newRow("server error") << Answer::withStatus(500) << Face::Error << QStringList();
        // An entry without an albums member fails the whole archive.
        QTest::newRow("entry without albums")
            << Answer::json(R"([{"id":1,"title":"x"}])") << Face::Error << QStringList();
    }
    void archiveStates()
    {
        QFETCH(Answer, answer);
        QFETCH(Face, face);
        QFETCH(QStringList, tabs);
        m_host.serve(kCatalogHost, QStringLiteral("/cxll_albums.json"), answer);

        // The archive screen is opened directly, not through the detail page.
        ArtistPastPage *page = open(new ArtistPastScreen(cxll()))->pastPage();
        if (face == Face::Loading) {
            QCOMPARE(page->states()->face(), Face::Loading);
            QVERIFY(page->states()->spinner()->isVisible());
            return;
        }
        QTRY_COMPARE(page->states()->face(), face);
        // A failure says so and offers a retry; nothing spins.
        QCOMPARE(page->states()->errorLabel()->isVisible(), face == Face::Error);
        QCOMPARE(page->states()->retryButton()->isVisible(), face == Face::Error);
        QVERIFY(!page->states()->spinner()->isVisible());
        QStringList labels;
        for (int i = 0; i < page->tabBar()->count(); ++i)
            labels << page->tabBar()->tabText(i);
        QCOMPARE(labels, tabs);
        // With no tabs (empty archive or error) there are no album lists to check.
        if (tabs.isEmpty())
            return;

        // The first tab lists its two albums in file order, so its second row is the entry's
        // second album; the second tab lists one.
        QCOMPARE(page->albumList(0)->model()->rowCount(), 2);
        QCOMPARE(page->albumList(0)->model()->index(1, 0).data().toString(), QStringLiteral("信心"));
        QCOMPARE(page->albumList(1)->model()->rowCount(), 1);
        // One category for every entry: the first entry's.
        QVERIFY(page->albumCategory());
        QCOMPARE(page->albumCategory()->id, 12);
        // The tabs share the bar's width.
        QTabBar *bar = page->tabBar();
        QTRY_COMPARE(bar->width(), page->width());
        QVERIFY(qAbs(bar->tabRect(0).width() - bar->tabRect(1).width()) <= 1);
        QVERIFY(bar->tabRect(0).width() + bar->tabRect(1).width() >= bar->width() - 2);

        // The second tab's album opens on top.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        QListView *list = page->albumList(1);
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(
            list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        QVERIFY(qobject_cast<AlbumDetailScreen *>(m_navigator->currentPage()));
    }
};

// Builds the application, runs each private slot in order with init and cleanup around each test,
// and includes the moc output, since the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestArtistDetail)
#include "tst_artist_detail.moc"
