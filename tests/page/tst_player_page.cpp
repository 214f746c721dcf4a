// The player screen offscreen on the real play queue, with fakes only at
// the plug-in seams (audio player, URL launcher, share sheet): which top-bar
// actions a queue gets, what the share buttons are given, and where the
// buttons lead.
#include <QLabel>
#include <QPointer>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "config/register_screens.h"
#include "navigation/navigator.h"
#include "page/player_page.h"
#include "page/playing_now_list.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/player/player.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_html_text_page.h"
#include "support/app_fixture.h"
#include "support/fake_share_sheet.h"
#include "support/records.h"
#include "widgets/toast_layer.h"

namespace {

using Text = std::optional<QString>;

// Where the queue came from, as the opening screens fill it.
enum class Source { Programme, Album, Bible, PlayRoute };

using records::album;
using records::category;
using records::programme;
using records::with;

Song episode(qint64 id)
{
    return records::song(id, std::nullopt, QStringLiteral("https://media.test/audio/ep%1.mp3").arg(id));
}

// Plain text of a label shown through rich text.
QString plain(const QLabel *label)
{
    // Labels may hold markup, so the text is passed through a document fragment to compare what a
    // reader sees; an empty label gives an empty string, which the no-entry test relies on.
    return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
}

} // namespace

// Registered so the source enum, Song and optional text can be QTest data columns and be read back
// through QFETCH and QTEST.
Q_DECLARE_METATYPE(Song)
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Text)

class TestPlayerPage : public QObject
{
    Q_OBJECT
    FakeUrlLauncher *m_launcher = nullptr;
    // Kept in an optional so init can build a fresh app for every test function and cleanup can
    // destroy it, taking the window and its pushed pages with it.
    std::optional<AppFixture> m_app;
    // The play queue the page reads; tests change it directly and expect an open page to follow
    // the change.
    std::shared_ptr<SongModel> m_model;
    // A QPointer so that once the app is torn down the pointer reads as null rather than pointing
    // at a destroyed navigator.
    QPointer<Navigator> m_navigator;

    // Fills the queue the way an opening screen would: songs first, then the current index into
    // them, then the owner for the source. Album and Bible differ only in album id, name and
    // category image, which the share tests read back as the poster. PlayRoute sets no owner at
    // all, so the page sees neither an album nor a programme.
    void fill(Source source, const QList<Song> &songs, qint64 index = 0)
    {
        m_model->setSongs(songs);
        m_model->setCurrentIndex(index);
        switch (source) {
        case Source::Programme:
            m_model->setCurrentArtist(programme());
            break;
        case Source::Album:
            m_model->setCurrentAlbum(album(30, QStringLiteral("恩典之路")));
            m_model->setCurrentAlbumCategory(category(QStringLiteral("categories/grace.jpg")));
            break;
        case Source::Bible:
            m_model->setCurrentAlbum(album(900, QStringLiteral("和合本")));
            m_model->setCurrentAlbumCategory(category(QStringLiteral("categories/bible.jpg")));
            break;
        case Source::PlayRoute:
            break;
        }
    }

    // Pushes with no transition, so the page is on screen at once and button visibility can be
    // checked right after; autoPlay is the value stripGetsAutoPlay expects to reach the control
    // strip.
    PlayPage *open(bool autoPlay = false)
    {
        auto *page = new PlayPage(autoPlay);
        m_navigator->push(PageRoute { page, QString(), PageTransition::None });
        return page;
    }

    // Looks a control up by object name; when the name is not found it logs a warning naming it
    // and returns null, so the log shows which lookup failed before the result is used.
    template <typename T = QToolButton> static T *child(QWidget *page, const char *name)
    {
        auto *w = page->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qWarning() << "no child" << name;
        return w;
    }

private Q_SLOTS:
    // Runs once before every test function: screen factories and the fake share sheet stay
    // installed for the whole run, unlike the state rebuilt in init.
    void initTestCase()
    {
        registerScreenFactories();
        FakeShareSheet::install();
    }

    // Every test starts from default CDN settings with test hosts for images and HTML pages; the
    // expected poster and web-page addresses below are built on these two hosts. The launcher fake
    // is installed afresh and its pointer kept, so launches and launchResult belong to the current
    // test.
    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().img = QStringLiteral("img.test");
        GlobalCdnConfig::settings().html = QStringLiteral("pages.test");
        m_launcher = FakeUrlLauncher::install();

        // A 420 by 760 window with a navigator; it must be shown before a page is pushed, or
        // visibility checks on buttons would all read false.
        m_app.emplace(AppParts().withNavigator(420, 760));
        m_model = m_app->model();
        m_navigator = m_app->navigator();
        QVERIFY(m_app->show());
    }

    // Drops the test's share of the model, then the app, so nothing one row sets up is still alive
    // in the next.
    void cleanup()
    {
        m_model.reset();
        m_app.reset();
    }

    // Which top-bar buttons show for each source and entry. Across these rows: programme queues
    // show the programme share and album or Bible queues the album share, while the play route
    // shows no share; the web page comes from the entry's own html or the programme-pages flag,
    // not from the album flag alone; the text page only from text content.
    void actionsPerQueue_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<Song>("song");
        QTest::addColumn<bool>("webPage");
        QTest::addColumn<bool>("textPage");
        QTest::addColumn<bool>("albumShare");
        QTest::addColumn<bool>("programmeShare");

        // Each variant differs from the plain episode in one field, so each row isolates one
        // reason for a button to appear.
        const Song plainEpisode = episode(1);
        const Song ownPage = with(episode(1), [](Song &s) { s.html = QStringLiteral("a/b.html"); });
        const Song programmePages = with(episode(1), [](Song &s) { s.hasArtistHtml = true; });
        const Song albumFlagOnly = with(episode(1), [](Song &s) { s.hasAlbumHtml = true; });
        const Song text = with(episode(1), [](Song &s) { s.textContent = QStringLiteral("<p>起初</p>"); });

        QTest::newRow("programme queue")
            << Source::Programme << plainEpisode << false << false << false << true;
        QTest::newRow("programme queue, programme pages")
            << Source::Programme << programmePages << true << false << false << true;
        QTest::newRow("album queue") << Source::Album << plainEpisode << false << false << true << false;
        QTest::newRow("album queue, own page") << Source::Album << ownPage << true << false << true << false;
        QTest::newRow("album flag alone offers no page")
            << Source::Album << albumFlagOnly << false << false << true << false;
        QTest::newRow("Bible queue with text") << Source::Bible << text << false << true << true << false;
        // With no owner set, the entry's own html still shows the web button, but neither share
        // button appears.
        QTest::newRow("play route: no share")
            << Source::PlayRoute << ownPage << true << false << false << false;
    }
    // Each row fills a one-entry queue at index 0, opens the page, and compares the four buttons'
    // visibility with their columns.
    void actionsPerQueue()
    {
        QFETCH(Source, source);
        QFETCH(Song, song);
        fill(source, { song });
        PlayPage *page = open();

        QTEST(child(page, "webPageButton")->isVisible(), "webPage");
        QTEST(child(page, "textPageButton")->isVisible(), "textPage");
        QTEST(child(page, "albumShareButton")->isVisible(), "albumShare");
        QTEST(child(page, "programmeShareButton")->isVisible(), "programmeShare");
    }

    // A programme owner but no songs, so there is no current entry: every action stays hidden and
    // the title is empty.
    void noCurrentEntryShowsNoAction()
    {
        m_model->setCurrentArtist(programme());
        PlayPage *page = open();
        for (const char *name :
            { "webPageButton", "textPageButton", "albumShareButton", "programmeShareButton" })
            QVERIFY2(!child(page, name)->isVisible(), name);
        QCOMPARE(plain(child<QLabel>(page, "titleLabel")), QString());
    }

    // The page keeps following the model after opening: moving to the second entry, which has no
    // html, hides the web button, retitles the page and points the album share at the second Song;
    // switching the owner to a programme swaps which share button shows.
    void followsTheCurrentEntryAndTheQueue()
    {
        const Song first = with(episode(1), [](Song &s) {
            s.title = QStringLiteral("第一篇");
            s.html = QStringLiteral("a/1.html");
        });
        const Song second = with(episode(2), [](Song &s) { s.title = QStringLiteral("第二篇"); });
        fill(Source::Album, { first, second });
        PlayPage *page = open();
        QVERIFY(child(page, "webPageButton")->isVisible());

        m_model->setCurrentIndex(1);
        QVERIFY(!child(page, "webPageButton")->isVisible());
        QCOMPARE(plain(child<QLabel>(page, "titleLabel")), QStringLiteral("第二篇"));
        QCOMPARE(child<SharePopupMenuAndroid>(page, "albumShareButton")->song(), std::optional<Song>(second));

        m_model->setCurrentArtist(programme());
        QVERIFY(!child(page, "albumShareButton")->isVisible());
        QVERIFY(child(page, "programmeShareButton")->isVisible());
    }

    // What the share sheet is given per source. Album and Bible: author is the title, else the
    // album title; name is the album title; poster is the category image on the image host, for
    // example img.test plus categories/grace.jpg. Programme: name is speaker and date joined by a
    // dash, or the speaker alone; author is the title, else the speaker; a square avatar replaces
    // the default poster.
    void shareFields_data()
    {
        QTest::addColumn<Source>("source");
        QTest::addColumn<Song>("song");
        QTest::addColumn<Text>("author");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Text>("poster");

        const Text albumCover = QStringLiteral("https://img.test/categories/grace.jpg");
        const Text programmeCover = QStringLiteral("https://img.test/zdjt.png");
        const auto titled = [](Song s) {
            s.title = QStringLiteral("第一课");
            s.albumtitle = QStringLiteral("创世记");
            s.artistName = QStringLiteral("王牧师");
            s.time = QStringLiteral("20240301");
            return s;
        };

        QTest::newRow("album") << Source::Album << titled(episode(1)) << Text(QStringLiteral("第一课"))
                               << QStringLiteral("创世记") << albumCover;
        QTest::newRow("album, no title: album title")
            << Source::Album << with(titled(episode(1)), [](Song &s) { s.title.reset(); })
            << Text(QStringLiteral("创世记")) << QStringLiteral("创世记") << albumCover;
        QTest::newRow("album, neither")
            << Source::Album << episode(1) << Text(QString()) << QString() << albumCover;
        QTest::newRow("Bible") << Source::Bible << titled(episode(1)) << Text(QStringLiteral("第一课"))
                               << QStringLiteral("创世记")
                               << Text(QStringLiteral("https://img.test/categories/bible.jpg"));

        QTest::newRow("programme") << Source::Programme << titled(episode(1))
                                   << Text(QStringLiteral("第一课")) << QStringLiteral("王牧师-20240301")
                                   << programmeCover;
        QTest::newRow("programme, no title: speaker")
            << Source::Programme << with(titled(episode(1)), [](Song &s) { s.title.reset(); })
            << Text(QStringLiteral("王牧师")) << QStringLiteral("王牧师-20240301") << programmeCover;
        QTest::newRow("programme, square avatar as poster")
            << Source::Programme
            << with(titled(episode(1)),
                   [](Song &s) { s.avatarSq = QStringLiteral("https://img.test/sq/1.png"); })
            << Text(QStringLiteral("第一课")) << QStringLiteral("王牧师-20240301")
            << Text(QStringLiteral("https://img.test/sq/1.png"));
        QTest::newRow("programme, speaker without date")
            << Source::Programme << with(titled(episode(1)), [](Song &s) { s.time.reset(); })
            << Text(QStringLiteral("第一课")) << QStringLiteral("王牧师") << programmeCover;
        // With a date but no speaker, the author comes out as the dash and date, for example
        // -20240301, while the name stays empty.
        QTest::newRow("programme, only a time")
            << Source::Programme << with(episode(1), [](Song &s) { s.time = QStringLiteral("20240301"); })
            << Text(QStringLiteral("-20240301")) << QString() << programmeCover;
        QTest::newRow("programme, nothing")
            << Source::Programme << episode(1) << Text(QStringLiteral("-")) << QString() << programmeCover;
    }
    // The song under test is placed second, at index 1 behind episode 9, so the share must follow
    // the current index rather than the first entry; src must be the song's audio path and the
    // share is not a plain URL share.
    void shareFields()
    {
        QFETCH(Source, source);
        QFETCH(Song, song);
        fill(source, { episode(9), song }, 1);
        PlayPage *page = open();

        const char *name = source == Source::Programme ? "programmeShareButton" : "albumShareButton";
        auto *share = child<SharePopupMenuAndroid>(page, name);
        QVERIFY(share->isVisible());
        QTEST(share->author(), "author");
        QTEST(share->name(), "name");
        QCOMPARE(share->src(), Text(song.path));
        QTEST(share->poster(), "poster");
        QCOMPARE(share->song(), std::optional<Song>(song));
        QVERIFY(!share->isShareUrl());
    }

    // The album is set without a category, unlike fill, so the poster falls back to a fixed image
    // on the image host.
    void albumCoverWithoutCategory()
    {
        m_model->setSongs({ episode(1) });
        m_model->setCurrentAlbum(album(30, QStringLiteral("恩典之路")));
        PlayPage *page = open();
        QCOMPARE(child<SharePopupMenuAndroid>(page, "albumShareButton")->poster(),
            Text(QStringLiteral("https://img.test/qvsn.png")));
    }

    // Title is the song title, else the album title. Subtitle is speaker and date joined by a
    // dash, the speaker alone without a date, or the album name when the speaker is absent or
    // empty: the empty-speaker row shows an empty string counts as absent.
    void titleAndSubtitle_data()
    {
        QTest::addColumn<Song>("song");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        const Song full = with(episode(1), [](Song &s) {
            s.title = QStringLiteral("信心的功课");
            s.albumtitle = QStringLiteral("希伯来书");
            s.artistName = QStringLiteral("王牧师");
            s.time = QStringLiteral("20240301");
            s.albumName = QStringLiteral("希伯来书讲解");
        });
        const Song untitled = with(full, [](Song &s) {
            s.title.reset();
            s.artistName.reset();
        });
        const QString title = QStringLiteral("信心的功课");
        const QString albumName = QStringLiteral("希伯来书讲解");
        QTest::newRow("title, speaker and date") << full << title << QStringLiteral("王牧师-20240301");
        QTest::newRow("album title, album name") << untitled << QStringLiteral("希伯来书") << albumName;
        QTest::newRow("empty speaker: album name")
            << with(full, [](Song &s) { s.artistName = QString(); }) << title << albumName;
        QTest::newRow("speaker without date")
            << with(full, [](Song &s) { s.time.reset(); }) << title << QStringLiteral("王牧师");
        QTest::newRow("nothing") << episode(1) << QString() << QString();
    }
    // Every row uses a programme queue, so only the entry's own fields decide the two labels.
    void titleAndSubtitle()
    {
        QFETCH(Song, song);
        fill(Source::Programme, { song });
        PlayPage *page = open();
        QTEST(plain(child<QLabel>(page, "titleLabel")), "title");
        QTEST(plain(child<QLabel>(page, "subtitleLabel")), "subtitle");
    }

    // Pressing the web button launches the song's html page under the html host and /html/albums/,
    // with the non-ASCII parts of its path percent-encoded; if the launcher reports failure, a
    // toast appears, and if no address can be made, nothing is launched and no toast appears.
    void webPageButton_data()
    {
        QTest::addColumn<Song>("song");
        QTest::addColumn<bool>("browserOpens");
        QTest::addColumn<QList<QUrl>>("launched");
        QTest::addColumn<QString>("toast"); // empty: none
        const Song ownPage = with(episode(1), [](Song &s) { s.html = QStringLiteral("讲道/第1篇.html"); });
        const QList<QUrl> ownAddress { QUrl(
            QStringLiteral("https://pages.test/html/albums/%E8%AE%B2%E9%81%93/%E7%AC%AC1%E7%AF%87.html")) };
        QTest::newRow("own page, encoded") << ownPage << true << ownAddress << QString();
        QTest::newRow("no browser opens it") << ownPage << false << ownAddress << QStringLiteral("无法打开网页");
        // Offered by the programme flag, but the file name has no digits:
        // there is no address, and the press does nothing.
        QTest::newRow("no address") << with(episode(1), [](Song &s) {
            s.hasArtistHtml = true;
            s.path = QStringLiteral("https://media.test/audio/intro.mp3");
        }) << true << QList<QUrl> {} << QString();
    }
    // launchResult is set before the click to choose whether the fake reports that a browser
    // opened the address.
    void webPageButton()
    {
        QFETCH(Song, song);
        QFETCH(bool, browserOpens);
        QFETCH(QList<QUrl>, launched);
        QFETCH(QString, toast);
        m_launcher->launchResult = browserOpens;
        fill(Source::Programme, { song });
        PlayPage *page = open();
        QToolButton *button = child(page, "webPageButton");
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(m_launcher->launched, launched);
        // The toast layer is looked up on the window, not the page; when no layer exists the
        // expected text is empty, matching rows with no toast.
        const ToastLayer *layer = page->window()->findChild<ToastLayer *>();
        QCOMPARE(layer ? layer->currentText() : QString(), toast);
    }

    // Both buttons push a page over the player: the text page for an entry with text content,
    // then, after popping back to depth 1, the queue list.
    void buttonsOpenPagesOnTop()
    {
        fill(Source::Bible,
            { with(episode(1), [](Song &s) { s.textContent = QStringLiteral("<p>起初</p>"); }) });
        PlayPage *page = open();

        QTest::mouseClick(child(page, "textPageButton"), Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 2);
        QVERIFY(dynamic_cast<SongHtmlTextPage *>(m_navigator->currentPage()));
        QVERIFY(m_navigator->pop());

        QTest::mouseClick(child(page, "queueListButton"), Qt::LeftButton);
        QCOMPARE(m_navigator->depth(), 2);
        QVERIFY(dynamic_cast<PlayingNowListPage *>(m_navigator->currentPage()));
    }

    void stripGetsAutoPlay_data()
    {
        QTest::addColumn<bool>("autoPlay");
        QTest::newRow("from an episode list") << true;
        QTest::newRow("from the record") << false;
    }
    // The page's autoPlay argument must reach the control strip unchanged, for both true and
    // false.
    void stripGetsAutoPlay()
    {
        QFETCH(bool, autoPlay);
        // No queue: the strip has nothing to start, so no mark goes out.
        PlayPage *page = open(autoPlay);
        auto *strip = page->findChild<Player *>();
        QVERIFY(strip);
        QCOMPARE(strip->autoPlay(), autoPlay);
    }
};

// QTEST_MAIN supplies main and runs the private slots in order; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestPlayerPage)
#include "tst_player_page.moc"
