// The episode row and its download flow, offscreen, against the real file
// saver plug-in, the real HTTPS test host and the real usage-mark processor
// (whose count host is the test host): what a row shows and hands to its
// share button, what its buttons do, the toasts of a download in order, the
// file that lands (and only inside the downloads folder), exactly one mark
// on success and none otherwise, and a cancel that leaves nothing. Also the
// long list that makes rows only for what is on screen.
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "../utils/fake_url_launcher.h"
#include "blocs/abp_mark_bloc.h"
#include "config/global_cdn_config.h"
#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "qt/downloads_file_saver.h"
#include "scope/scope.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_downloads.h"
#include "screens/song_item.h"
#include "screens/song_item_list.h"
#include "support/app_fixture.h"
#include "support/records.h"
#include "support/test_host.h"
#include "widgets/theme.h"
#include "widgets/toast_layer.h"

using namespace std::chrono_literals;
using Answer = TestHost::Answer;
using Text = std::optional<QString>;
using Outcome = SongDownloads::Outcome;

// Registering both types lets them be QTest data columns and QFETCH targets;
// failedDownloadLeavesNothing stores Answer values, and most data rows store Text values.
Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(Text)

namespace {

// Host that serves the episode audio; episode() builds each song's path from this host's origin on
// the test host.
const QString media = QStringLiteral("media.localhost");
// Host whose requests are counted to see whether a mark went out; it is always paired with
// markPath below.
const QString count = QStringLiteral("count.cdn.localhost");
// Path each mark is posted to; init serves an empty JSON object here before every test, so any
// mark can succeed.
const QString markPath = QStringLiteral("/api/app/song/mark-song-downloaded");
const QString programmeName = QStringLiteral("晨曦灵粮");
// Joined to programmeName with a '-', this date forms the subtitle, the share name and the saved
// file's base name, as in programmeName + "-2024-03-15.mp3".
const QString day = QStringLiteral("2024-03-15");

// Bytes that are not all alike, so a misplaced or missing piece shows.
QByteArray audioBody(int size)
{
    // Uninitialized skips the zero fill because the loop writes every byte.
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 251) & 0xff);
    return body;
}

// Gives empty bytes when the file cannot be opened, so a missing file never equals a non-empty
// expected body.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Its id of 12 matches the artistId that episode() sets; withArt adds artMedium, which the data
// rows pair with the programme cover being shared as the poster.
Artist programme(bool withArt)
{
    Artist a = records::programme(12, programmeName, QStringLiteral("cxll"));
    if (withArt)
        a.artMedium = QStringLiteral("cxll_m.png");
    return a;
}

// A window with one row and a toast layer that records what it shows.
struct RowOnScreen
{
    // The toast layer and the row are children of this window, so they go away with it when a
    // RowOnScreen leaves scope.
    QWidget window;
    ToastLayer *toasts = nullptr;
    SongItem *row = nullptr;
    // shown and styles are appended together in one handler, so entry i of each describes the same
    // toast.
    QStringList shown;
    QList<ToastStyle> styles;
    // Counts calls of the tap callback given to the row; a press that a control handles must leave
    // it unchanged.
    int taps = 0;

    RowOnScreen(const Song &song, const Artist &artist)
    {
        window.resize(480, 160);
        toasts = new ToastLayer(&window);
        // The layer is the context object, so the handler disconnects with it; the style is read
        // at the moment the message is shown, before a later toast can replace it.
        QObject::connect(toasts, &ToastLayer::messageShown, toasts, [this](const QString &text) {
            shown << text;
            styles << toasts->currentStyle();
        });
        row = new SongItem(
            song, artist, [this] { ++taps; }, &window);
        // The row keeps its own height and gets the window's full width of 480.
        row->setGeometry(0, 0, 480, row->height());
        // The window is shown so that isVisible on the children reflects what the row actually
        // displays.
        window.show();
    }

    // Defaults to QToolButton because most lookups are buttons; it returns null when no child has
    // that object name.
    template <typename T = QToolButton> T *child(const char *name) const
    {
        return row->findChild<T *>(QString::fromLatin1(name));
    }
};

} // namespace

class TestSongItem : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // Installed once in initTestCase and emptied in init; tests read launched to see which URLs a
    // press opened.
    FakeUrlLauncher *m_launcher = nullptr;
    // A new directory is made in each init, and the one it replaces is removed, so files from one
    // test never show in the next.
    std::unique_ptr<QTemporaryDir> m_root;
    // Held in an optional so that init can build a fresh app and cleanup can destroy it before the
    // next test.
    std::optional<AppFixture> m_app;
    // Taken from the app in init and cleared in cleanup before the app is reset, so it is never
    // used after the app is gone.
    Scope *m_scope = nullptr;

    // The folder the tests expect saved files to be in, directly under the temporary root.
    QString downloads() const { return m_root->filePath(QStringLiteral("downloads")); }

    // Only the id changes from call to call; the path points at the test host, so every download
    // request from the row is answered by m_host.
    Song episode(qint64 id) const
    {
        Song s;
        s.id = id;
        s.albumId = 3;
        s.artistId = 12;
        s.artistName = programmeName;
        s.time = day;
        s.title = QStringLiteral("第一讲");
        s.path = m_host.origin(media) + QStringLiteral("/a/ep.mp3");
        return s;
    }

    // Every file under the temporary root, relative to it: a name that
    // escaped the downloads folder shows here too.
    QStringList filesUnderRoot() const
    {
        QStringList files;
        // Hidden and System entries are included, so a dot-named or otherwise unusual file that
        // escaped would still be listed.
        QDirIterator it(
            m_root->path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_root->path()).relativeFilePath(it.next());
        // Sorting gives a stable order for QCOMPARE against expected lists.
        files.sort();
        return files;
    }

    // No mark was even asked for: the processor is made at its first lookup.
    void verifyNoMark()
    {
        // The wait gives a late mark time to arrive before the checks below can pass.
        QTest::qWait(200);
        QVERIFY(!m_scope->isCreated<AbpMarkBloc>());
        QCOMPARE(m_host.requestsTo(count, markPath).size(), 0);
    }

    // Argument 1 of finished is the Outcome; this reads only the first emission.
    static Outcome outcomeOf(const QSignalSpy &finished) { return finished.at(0).at(1).value<Outcome>(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The host must be running before init asks it for origins and ports.
        QVERIFY(m_host.start());
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("FileSaverPlugin"), std::make_unique<DownloadsFileSaver>());
        // The fake launcher is installed once for the whole run; tests read what it recorded
        // instead of opening anything.
        m_launcher = FakeUrlLauncher::install();
    }
    void init()
    {
        GlobalCdnConfig::resetToDefaults();
        GlobalCdnConfig::settings().dtUrl = m_host.hostPort(QStringLiteral("cdn.localhost"));
        GlobalCdnConfig::settings().img = QStringLiteral("img.localhost");
        GlobalCdnConfig::settings().html = QStringLiteral("html.localhost");
        // Answers and requests are cleared here, so request counts in one test never include those
        // of another; the mark path is served again after the clear.
        m_host.clearAnswers();
        m_host.clearRequests();
        m_host.serve(count, markPath, Answer::json("{}"));
        m_launcher->asked.clear();
        m_launcher->launched.clear();

        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        // The path provider is registered with the new root before the app is built, so that the
        // app sees this test's folder.
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("PathProviderPlugin"), std::make_unique<TempPathProvider>(m_root->path()));

        m_app.emplace(AppParts().withoutQueue());
        m_scope = m_app->scope();
    }
    void cleanup()
    {
        // The pointer is cleared before the app is reset, so it never dangles.
        m_scope = nullptr;
        m_app.reset();
    }
    // Empties the registry of the plug-ins registered during the run.
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void showsTheEpisode_data()
    {
        QTest::addColumn<Text>("title");
        QTest::addColumn<Text>("avatarSq");
        QTest::addColumn<bool>("programmeArt");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<Text>("poster");

        // The cover the share button should get when the episode has no picture but the programme
        // has art.
        const QString programmeCover = QStringLiteral("https://img.localhost/cxll.png");
        const QString pic = QStringLiteral("https://img.localhost/ep7.png");
        // Without a title, the first line repeats the subtitle, which is programme and date.
        const QString both = programmeName + "-" + day;
        QTest::newRow("title and artwork") << Text("第一讲") << Text(pic) << true << "第一讲" << Text(pic);
        QTest::newRow("no artwork, programme has art: no picture, programme cover shared")
            << Text("第一讲") << Text() << true << "第一讲" << Text(programmeCover);
        QTest::newRow("no artwork anywhere: no poster")
            << Text("第一讲") << Text() << false << "第一讲" << Text();
        QTest::newRow("no title: programme and date on both lines")
            << Text() << Text() << false << both << Text();
    }
    void showsTheEpisode()
    {
        QFETCH(Text, title);
        QFETCH(Text, avatarSq);
        QFETCH(bool, programmeArt);
        QFETCH(QString, firstLine);
        QFETCH(Text, poster);
        Song song = episode(7);
        song.title = title;
        song.avatarSq = avatarSq;

        RowOnScreen s(song, programme(programmeArt));

        // The avatar shows exactly when the song has avatarSq.
        QCOMPARE(s.child<QWidget>("avatar")->isVisible(), avatarSq.has_value());
        // The full texts (what is drawn may be cut to the width).
        QCOMPARE(s.child<QLabel>("titleLabel")->accessibleName(), firstLine);
        // The subtitle is always programme and date, whatever the title is.
        QCOMPARE(s.child<QLabel>("subtitleLabel")->accessibleName(), programmeName + "-" + day);

        auto *share = s.child<SharePopupMenuAndroid>("shareButton");
        QVERIFY(share);
        QCOMPARE(share->author(), Text(firstLine));
        QCOMPARE(share->name(), programmeName + "-" + day);
        QCOMPARE(share->src(), Text(song.path));
        QCOMPARE(share->poster(), poster);
        QCOMPARE(share->song(), std::optional<Song>(song));
        QVERIFY(!share->isShareUrl());
        QCOMPARE(share->shareUrl(), QString());
        // The share button shares the song itself rather than an address, so it has no share URL.
        QCOMPARE(share->iconColor(), Theme::current().secondary);

        // Nothing runs, so nothing to cancel; every icon button says what it does.
        QVERIFY(!s.child<QProgressBar>("downloadProgress")->isVisible());
        QVERIFY(!s.child("cancelDownloadButton")->isVisible());
        // Each icon button needs a tooltip and an accessible name, including those hidden while
        // nothing runs.
        for (const char *name :
            { "webPageButton", "downloadButton", "cancelDownloadButton", "shareButton" }) {
            QVERIFY2(!s.child(name)->toolTip().isEmpty(), name);
            QVERIFY2(!s.child(name)->accessibleName().isEmpty(), name);
        }
    }

    void webPageButton_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Text>("html");
        QTest::addColumn<bool>("artistHtml");
        QTest::addColumn<bool>("albumHtml");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("opens");

        // The expected address takes the letters of xy012.mp3 as the folder and its digits without
        // the leading zero, giving html/xy/xy12.html.
        QTest::newRow("programme page")
            << "xy012.mp3" << Text() << true << false << true << "https://html.localhost/html/xy/xy12.html";
        // An episode's own html value is placed under html/albums/ instead.
        QTest::newRow("own page") << "ep.mp3" << Text("abc/def.html") << false << false << true
                                  << "https://html.localhost/html/albums/abc/def.html";
        // Flags of a page, but no digits in the file name: no address.
        QTest::newRow("no address: the press does nothing")
            << "abc.mp3" << Text() << true << false << true << QString();
        // Only the album flag, with no html and no artist flag, hides the button.
        QTest::newRow("album flag alone: no button")
            << "ep3.mp3" << Text() << false << true << false << QString();
    }
    void webPageButton()
    {
        QFETCH(QString, file);
        QFETCH(Text, html);
        QFETCH(bool, artistHtml);
        QFETCH(bool, albumHtml);
        QFETCH(bool, shown);
        QFETCH(QString, opens);
        Song song = episode(8);
        // The file name is the part of the path the programme address is built from.
        song.path = QStringLiteral("https://media.localhost/2024/") + file;
        song.html = html;
        song.hasArtistHtml = artistHtml;
        song.hasAlbumHtml = albumHtml;

        RowOnScreen s(song, programme(true));
        QToolButton *button = s.child("webPageButton");
        QCOMPARE(button->isVisible(), shown);
        if (!shown)
            return;
        QTest::mouseClick(button, Qt::LeftButton);
        // Without an expected address, a short wait gives any launch time to appear, and then the
        // list must be empty; otherwise QTRY waits for the launch.
        if (opens.isEmpty()) {
            QTest::qWait(100);
            QCOMPARE(m_launcher->launched, QList<QUrl> {});
        } else {
            QTRY_COMPARE(m_launcher->launched, QList<QUrl> { QUrl(opens) });
        }
        // A press on the page button never counts as a tap on the card.
        QCOMPARE(s.taps, 0);
    }

    void tapsOnTheCardOnly()
    {
        // Audio is served because the download button press below starts a real download.
        m_host.serve(media, "/a/ep.mp3", Answer::text("abc", "audio/mpeg"));
        RowOnScreen s(episode(9), programme(false));
        // The spy is made before any press, so the download's end is not missed.
        QSignalSpy finished(s.row->downloads(), &SongDownloads::finished);

        // A click on the title area is a click on the card, so it taps.
        QTest::mouseClick(s.row, Qt::LeftButton, {}, s.child<QLabel>("titleLabel")->geometry().center());
        QCOMPARE(s.taps, 1);
        // A control does its own thing, not the row's.
        QTest::mouseClick(s.child("downloadButton"), Qt::LeftButton);
        QCOMPARE(s.taps, 1);
        // The keyboard reaches the card too.
        s.row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(s.row, Qt::Key_Return);
        QCOMPARE(s.taps, 2);
        // The download and its mark end here, not in the next test.
        QTRY_COMPARE(finished.count(), 1);
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
    }

    void downloadSavesTheFileAndMarksOnce()
    {
        // 256 KiB of patterned bytes, so a chunk written in the wrong place or lost makes the
        // content compare fail.
        const QByteArray body = audioBody(256 * 1024);
        m_host.serve(media, "/a/ep.mp3", Answer::text(body, "audio/mpeg"));
        RowOnScreen s(episode(10), programme(true));
        QSignalSpy finished(s.row->downloads(), &SongDownloads::finished);

        QTest::mouseClick(s.child("downloadButton"), Qt::LeftButton);

        // The press returns at once; the row shows the download running.
        QCOMPARE(s.shown, QStringList { SongDownloads::downloadingText });
        QVERIFY(s.row->downloads()->isRunning(10));
        QVERIFY(s.child<QProgressBar>("downloadProgress")->isVisible());
        QVERIFY(s.child("cancelDownloadButton")->isVisible());

        // The 20-second limit leaves room for a full transfer from the test host.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(outcomeOf(finished), Outcome::Saved);
        const QString name = programmeName + "-" + day + ".mp3";
        const QString path = QDir(downloads()).absoluteFilePath(name);
        // The only file under the whole root is downloads/<programme>-<date>.mp3.
        QCOMPARE(filesUnderRoot(), QStringList { "downloads/" + name });
        QCOMPARE(contentOf(path), body);
        // The saved toast is savedText followed by the absolute path of the file.
        QCOMPARE(s.shown, (QStringList { SongDownloads::downloadingText, SongDownloads::savedText + path }));
        // The downloading toast stays for 5 s and the saved toast for 3 s; both use the theme's
        // colours at 12 pt.
        QCOMPARE(s.styles[0].duration, 5000ms);
        QCOMPARE(s.styles[1].duration, 3000ms);
        for (const ToastStyle &style : std::as_const(s.styles)) {
            QCOMPARE(style.background, Theme::current().background);
            QCOMPARE(style.textColor, Theme::current().secondary);
            QCOMPARE(style.fontSize, 12);
        }
        QVERIFY(!s.child<QProgressBar>("downloadProgress")->isVisible());
        QVERIFY(!s.child("cancelDownloadButton")->isVisible());

        // Exactly one mark, for this episode.
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
        // After the first mark arrives, a short wait would catch a second one.
        QTest::qWait(200);
        const auto marks = m_host.requestsTo(count, markPath);
        QCOMPARE(marks.size(), 1);
        // The mark body is JSON whose songId must be this episode's id, 10.
        const auto sent = nlohmann::json::parse(marks[0].body.toStdString());
        QCOMPARE(sent.at("songId").get<qint64>(), 10);
        // The audio is fetched exactly once.
        QCOMPARE(m_host.requestsTo(media, "/a/ep.mp3").size(), 1);
    }

    void failedDownloadLeavesNothing_data()
    {
        QTest::addColumn<Answer>("answer");
        // Two kinds of failure: an HTTP 404 and a connection dropped by the host.
        QTest::newRow("404") << Answer::text("not here", "text/html", 404);
        QTest::newRow("dropped connection") << Answer::dropped();
    }
    void failedDownloadLeavesNothing()
    {
        QFETCH(Answer, answer);
        m_host.serve(media, "/a/ep.mp3", answer);
        RowOnScreen s(episode(11), programme(true));
        QSignalSpy finished(s.row->downloads(), &SongDownloads::finished);

        QTest::mouseClick(s.child("downloadButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        QCOMPARE(outcomeOf(finished), Outcome::Failed);
        // Exactly two toasts: downloading, then the failure.
        QCOMPARE(s.shown.size(), 2);
        QCOMPARE(s.shown[0], SongDownloads::downloadingText);
        // The reason follows the fixed text.
        QVERIFY2(s.shown[1].startsWith(SongDownloads::failedText)
                && s.shown[1].size() > SongDownloads::failedText.size(),
            qPrintable(s.shown[1]));
        // The failure toast lasts 3 s, like the saved one.
        QCOMPARE(s.styles[1].duration, 3000ms);
        // A failed download leaves no file, not even a partial one.
        QCOMPARE(filesUnderRoot(), QStringList {});
        verifyNoMark();
    }

    // Names from catalogue data: whatever they hold, the file lands directly
    // in the downloads folder, and the toast names where.
    void hostileNamesStayInTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("artistName");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("fileName"); // empty: the row's own name, through its button

        // These names go straight to start() and contain separators, a line break or parent steps.
        QTest::newRow("parent folder") << programmeName << day << "../x.mp3";
        QTest::newRow("subfolder") << programmeName << day << "a/b.mp3";
        QTest::newRow("line break") << programmeName << day << "a\nb.mp3";
        QTest::newRow("far up") << programmeName << day << "../../../../tmp/x.mp3";
        // An empty fileName means the row makes its own name from these fields when its button is
        // pressed.
        QTest::newRow("the row's name from hostile fields") << "../.."
                                                            << "x/y\nz" << QString();
    }
    void hostileNamesStayInTheDownloadsFolder()
    {
        QFETCH(QString, artistName);
        QFETCH(QString, time);
        QFETCH(QString, fileName);
        m_host.serve(media, "/a/ep.mp3", Answer::text("abc", "audio/mpeg"));
        Song song = episode(12);
        song.artistName = artistName;
        song.time = time;
        RowOnScreen s(song, programme(true));
        SongDownloads *tracker = s.row->downloads();
        QSignalSpy finished(tracker, &SongDownloads::finished);

        // With a name given, start() is called directly with the row as parent, the song and the
        // name.
        if (fileName.isEmpty())
            QTest::mouseClick(s.child("downloadButton"), Qt::LeftButton);
        else
            tracker->start(s.row, song, fileName);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        QCOMPARE(outcomeOf(finished), Outcome::Saved);
        const QStringList files = filesUnderRoot();
        // Exactly one file lands, in the downloads folder itself and not above it or in a
        // subfolder.
        QCOMPARE(files.size(), 1);
        const QFileInfo saved(m_root->filePath(files[0]));
        QCOMPARE(saved.absolutePath(), QDir(downloads()).absolutePath());
        QVERIFY2(!saved.fileName().contains('\n'), qPrintable(saved.fileName()));
        QCOMPARE(contentOf(saved.absoluteFilePath()), QByteArray("abc"));
        // The toast names the path where the file actually landed.
        QCOMPARE(s.shown.last(), SongDownloads::savedText + saved.absoluteFilePath());
        // A save under an altered name still sends its one mark.
        QTRY_COMPARE(m_host.requestsTo(count, markPath).size(), 1);
    }

    void cancelMidwayLeavesNothing()
    {
        // 16 MiB keeps the transfer running when the first bytes arrive, so the cancel happens
        // midway.
        m_host.serve(media, "/a/ep.mp3", Answer::text(audioBody(16 * 1024 * 1024), "audio/mpeg"));
        RowOnScreen s(episode(13), programme(true));
        SongDownloads *tracker = s.row->downloads();
        QSignalSpy finished(tracker, &SongDownloads::finished);
        auto *bar = s.child<QProgressBar>("downloadProgress");
        QToolButton *cancel = s.child("cancelDownloadButton");

        // At the first bytes: the row shows them, and the user cancels. The
        // cancel goes out while the bytes still arrive, not after they all have.
        bool cancelled = false;
        bool progressShown = false;
        // changed keeps firing while bytes arrive; the flag makes the cancel press happen once, at
        // the first report with received above zero.
        connect(tracker, &SongDownloads::changed, this, [&](qint64 songId) {
            const auto progress = tracker->progress(songId);
            if (cancelled || !progress || progress->received <= 0)
                return;
            cancelled = true;
            // Records whether the bar and the cancel button were showing at the moment of the
            // cancel.
            progressShown = bar->isVisible() && cancel->isVisible();
            // click() on the button sends its clicked signal at once, while the download is still
            // running.
            cancel->click();
        });
        QTest::mouseClick(s.child("downloadButton"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);

        QVERIFY(cancelled);
        QVERIFY(progressShown);
        QCOMPARE(outcomeOf(finished), Outcome::Cancelled);
        QCOMPARE(filesUnderRoot(), QStringList {});
        // No success (or failure) toast, and the "downloading" one is gone.
        QCOMPARE(s.shown, QStringList { SongDownloads::downloadingText });
        QVERIFY(!s.toasts->isShowing());
        QVERIFY(!bar->isVisible());
        QVERIFY(!cancel->isVisible());
        verifyNoMark();
    }

    // Ten thousand episodes, about a screenful of row widgets; a download's
    // progress stays with its episode while the widgets are reused.
    void longListMakesRowsForTheScreenOnly()
    {
        // The 3-second delay keeps row 0's download running while the list scrolls.
        m_host.serve(media, "/a/ep.mp3", [] {
            Answer a = Answer::text("abc", "audio/mpeg");
            a.delay = 3s;
            return a;
        }());
        QList<Song> songs;
        // Ids run from 100000 to 109999, and titles count from 1, so index 9999 has the title
        // ending in 10000.
        for (int i = 0; i < 10000; ++i) {
            Song song = episode(100000 + i);
            song.title = QStringLiteral("第%1讲").arg(i + 1);
            songs << song;
        }
        QList<int> tapped;
        QWidget window;
        window.resize(480, 640);
        auto *list = new SongItemList(&window);
        list->setGeometry(window.rect());
        list->setSongs(songs, programme(true));
        // The callback gets the list index, not the song id.
        list->setOnTap([&](int index) { tapped << index; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // The bound allows a screenful plus two widgets; for rows 80 px high with an 8 px gap, the
        // stride would be 88 and the bound 640 / 88 + 2 = 9.
        const int stride = list->rowAt(0)->height() + SongItemList::rowGap;
        QVERIFY(list->rowWidgetCount() <= 640 / stride + 2);
        // Every SongItem in the window is one of the list's widgets, so no rows are made beyond
        // its count.
        QCOMPARE(window.findChildren<SongItem *>().size(), list->rowWidgetCount());

        // Row 0 starts a download that stays running for a while.
        QSignalSpy finished(list->downloads(), &SongDownloads::finished);
        QTest::mouseClick(list->rowAt(0)->findChild<QToolButton *>("downloadButton"), Qt::LeftButton);
        // Running downloads are looked up by song id, here that of index 0.
        QVERIFY(list->downloads()->isRunning(100000));

        list->scrollToIndex(5000);
        QCOMPARE(list->firstVisibleIndex(), 5000);
        // When index 0 is off screen, rowAt returns no widget for it.
        QVERIFY(!list->rowAt(0));
        SongItem *middle = list->rowAt(5000);
        QVERIFY(middle);
        // The widget at index 5000 is bound to id 105000.
        QCOMPARE(middle->song().id, 100000 + 5000);
        // The reused widgets show their own episodes, not row 0's download.
        for (SongItem *row : window.findChildren<SongItem *>())
            QVERIFY(!row->isVisible() || !row->findChild<QProgressBar *>("downloadProgress")->isVisible());
        QCOMPARE(window.findChildren<SongItem *>().size(), list->rowWidgetCount());

        QTest::mouseClick(
            middle, Qt::LeftButton, {}, middle->findChild<QLabel *>("titleLabel")->geometry().center());
        // The tap reports index 5000 only.
        QCOMPARE(tapped, QList<int> { 5000 });

        // The end of the list: as far as its length allows.
        list->scrollToIndex(9999);
        QVERIFY(list->rowAt(9999));
        // The last index cannot be the first visible one, because the list does not scroll past
        // its end.
        QVERIFY(list->firstVisibleIndex() < 9999);
        QCOMPARE(list->rowAt(9999)->song().title, Text(QStringLiteral("第10000讲")));

        // Back at the top, row 0 still shows its running download; cancel it there.
        list->scrollToIndex(0);
        SongItem *first = list->rowAt(0);
        QVERIFY(first);
        // The widget made again for index 0 shows the download that is still running for its id.
        QVERIFY(first->findChild<QProgressBar *>("downloadProgress")->isVisible());
        QTest::mouseClick(first->findChild<QToolButton *>("cancelDownloadButton"), Qt::LeftButton);
        QTRY_COMPARE(finished.count(), 1);
        // Cancelling from that widget ends the download as Cancelled and leaves no file.
        QCOMPARE(outcomeOf(finished), Outcome::Cancelled);
        QCOMPARE(filesUnderRoot(), QStringList {});
    }
};

// QTEST_MAIN runs the slots in order, with init and cleanup around each test; the moc include
// below is needed for this Q_OBJECT class in a .cpp file.
QTEST_MAIN(TestSongItem)
#include "tst_song_item.moc"
