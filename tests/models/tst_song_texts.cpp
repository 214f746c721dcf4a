// The words an episode is shown and shared with, for each place that shows
// it: the programme and album rows, the queue, the player screen, the saved
// file's name and the share sheet. Rows skip empty fields; the player
// screen shows them as given; every download name ends in a real name.
#include <QtTest>

#include <functional>
#include <optional>

#include "config/global_cdn_config.h"
#include "models/song_texts.h"

using Text = std::optional<QString>;
using Share = SongTexts::Share;

namespace {

const QString kProgramme = QStringLiteral("晨曦灵粮");
const QString kDay = QStringLiteral("2024-03-15");
// kBoth is the joined line that programme rows expect when both parts are present: the programme
// name, a dash, then the date.
const QString kBoth = kProgramme + QStringLiteral("-") + kDay;

// Builds a Song with id 77 and a path, then lets the caller's callback overwrite any field. The id
// is what the last download row expects once no usable name is left ("77.mp3").
Song with(const std::function<void(Song &)> &fill)
{
    Song s;
    s.id = 77;
    s.path = QStringLiteral("https://media.test/a/77.mp3");
    fill(s);
    return s;
}

// An episode of a programme, dated and titled.
Song programmeEpisode(const std::function<void(Song &)> &change = [](Song &) {})
{
    // The caller's change runs last, so a row can reset or blank any field set here. It is
    // captured by reference, which holds because `with` calls it before returning.
    return with([&](Song &s) {
        // A non-zero artistId is what lines() reads as "a programme's entry", expecting the
        // two-line queue for it. 12 also matches the id of programme().
        s.artistId = 12;
        s.artistName = kProgramme;
        s.time = kDay;
        s.title = QStringLiteral("第一讲");
        change(s);
    });
}

// An episode of an album of no programme.
Song albumEpisode(const std::function<void(Song &)> &change = [](Song &) {})
{
    // artistId keeps the Song default here, which lines() treats as no programme, so the queue
    // subtitle is expected empty.
    return with([&](Song &s) {
        s.title = QStringLiteral("引言");
        s.albumtitle = QStringLiteral("第一课");
        s.albumName = QStringLiteral("罗马书");
        change(s);
    });
}

CdnSettings cdn()
{
    CdnSettings s = CdnSettings::defaults();
    s.img = QStringLiteral("img.test");
    return s;
}

// artMedium is set only when withArt is true. The rows in shares_data() show the programme row
// giving the cover only then, while the player gives it either way; the expected cover URL carries
// shortName ("cxll.png").
Artist programme(bool withArt)
{
    Artist a;
    a.id = 12;
    a.name = kProgramme;
    a.shortName = QStringLiteral("cxll");
    if (withArt)
        a.artMedium = QStringLiteral("cxll_m.png");
    return a;
}

// Selects which of the four share functions shares() calls for a row.
enum class Place { ProgrammeRow, AlbumRow, PlayerProgramme, PlayerAlbum };

} // namespace

// These declarations let the QTest data columns and QFETCH hold Song, the optional text, Place and
// Share.
Q_DECLARE_METATYPE(Song)
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Share)

class TestSongTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The lines of every list and of the player screen.
    void lines_data()
    {
        // Each column is one place's expected text. For the album row subtitle, Text() means no
        // second line at all, while Text(QString()) means a line that is present but empty.
        QTest::addColumn<Song>("song");
        QTest::addColumn<QString>("title"); // programme row, programme queue
        QTest::addColumn<QString>("programmeAndDate");
        QTest::addColumn<QString>("albumRowTitle");
        QTest::addColumn<Text>("albumRowSubtitle");
        QTest::addColumn<QString>("queueTitle"); // a queue of no programme
        QTest::addColumn<QString>("playerTitle");
        QTest::addColumn<QString>("playerSubtitle");

        // emptyTitle has a title that is set but empty, which differs from a reset one. The rows
        // treat it as missing, while the player shows it empty.
        const QString title = QStringLiteral("第一讲");
        const Song emptyTitle = programmeEpisode([](Song &s) {
            s.title = QString();
            s.albumtitle = QStringLiteral("第一课");
        });
        // unnamed pairs an empty programme name with no title, so only the date is left for the
        // rows.
        const Song unnamed = programmeEpisode([](Song &s) {
            s.artistName = QString();
            s.title.reset();
        });
        // Bible chapters come as a reader's programme, undated.
        const Song bible = with([](Song &s) {
            // The reader's id makes it a programme episode, so it gets two lines like any other;
            // with no date, programmeAndDate is the reader's name alone.
            s.artistId = 506;
            s.artistName = QStringLiteral("ESV English Bible");
            s.albumName = QStringLiteral("Genesis");
            s.title = QStringLiteral("Genesis 1");
            s.chapterId = 1;
            s.bookId = 1;
        });
        QTest::newRow("programme episode")
            << programmeEpisode() << title << kBoth << title << Text(kBoth) << title << title << kBoth;
        // Without a title, the rows fall back to the programme-and-date line, but the player title
        // stays empty.
        QTest::newRow("programme episode without title: programme and date")
            << programmeEpisode([](Song &s) { s.title.reset(); }) << kBoth << kBoth << kBoth << Text(kBoth)
            << kBoth << QString() << kBoth;
        QTest::newRow("empty title: rows skip it, the player shows it")
            << emptyTitle << kBoth << kBoth << kBoth << Text(kBoth) << kBoth << QString() << kBoth;
        // A reset date drops the dash everywhere, giving just the programme name.
        QTest::newRow("missing date")
            << programmeEpisode([](Song &s) { s.time.reset(); }) << title << kProgramme << title
            << Text(kProgramme) << title << title << kProgramme;
        // An empty date is skipped by the rows, but the player joins it as given: "晨曦灵粮-".
        QTest::newRow("empty date: the player keeps its dash")
            << programmeEpisode([](Song &s) { s.time = QString(); }) << title << kProgramme << title
            << Text(kProgramme) << title << title << kProgramme + "-";
        // With no programme name the rows show the date alone, while the player subtitle switches
        // to the album name.
        QTest::newRow("missing programme name: the date alone, the player the album name")
            << programmeEpisode([](Song &s) {
                   s.artistName.reset();
                   s.albumName = QStringLiteral("罗马书");
               })
            << title << kDay << title << Text(kDay) << title << title << QStringLiteral("罗马书");
        QTest::newRow("empty programme name")
            << unnamed << kDay << kDay << kDay << Text(kDay) << kDay << QString() << QString();
        // artistId alone still yields a subtitle line, but an empty one (Text(QString())), unlike
        // the album episodes' Text().
        QTest::newRow("nothing but a programme id")
            << with([](Song &s) { s.artistId = 12; }) << QString() << QString() << QString()
            << Text(QString()) << QString() << QString() << QString();
        const QString genesis = QStringLiteral("Genesis 1");
        const QString reader = QStringLiteral("ESV English Bible");
        QTest::newRow("Bible chapter")
            << bible << genesis << reader << genesis << Text(reader) << genesis << genesis << reader;
        // An album episode has no programme-and-date line, so its row has no subtitle, and the
        // player subtitle is the album name.
        QTest::newRow("album episode: one line")
            << albumEpisode() << QStringLiteral("引言") << QString() << QStringLiteral("引言") << Text()
            << QStringLiteral("引言") << QStringLiteral("引言") << QStringLiteral("罗马书");
        // Without a title, the album title fills the album row, the queue and the player; the
        // programme-style title() stays empty.
        QTest::newRow("album episode without title: album title")
            << albumEpisode([](Song &s) { s.title.reset(); }) << QString() << QString()
            << QStringLiteral("第一课") << Text() << QStringLiteral("第一课") << QStringLiteral("第一课")
            << QStringLiteral("罗马书");
        // An empty title still wins in the queue and player, but the album row skips it for the
        // album title.
        QTest::newRow("album episode, empty title: the queue shows it empty")
            << albumEpisode([](Song &s) { s.title = QString(); }) << QString() << QString()
            << QStringLiteral("第一课") << Text() << QString() << QString() << QStringLiteral("罗马书");
        // With the title reset and the album title empty, the album row falls through to the album
        // name.
        QTest::newRow("album episode with only an album name") << albumEpisode([](Song &s) {
            s.title.reset();
            s.albumtitle = QString();
        }) << QString() << QString() << QStringLiteral("罗马书")
                                                               << Text() << QString() << QString()
                                                               << QStringLiteral("罗马书");
    }
    void lines()
    {
        // Only title and programmeAndDate are fetched, because the queue checks below reuse them;
        // the other columns go through QTEST.
        QFETCH(Song, song);
        QFETCH(QString, title);
        QFETCH(QString, programmeAndDate);

        QCOMPARE(SongTexts::title(song), title);
        QCOMPARE(SongTexts::programmeAndDate(song), programmeAndDate);
        QTEST(SongTexts::albumRowTitle(song), "albumRowTitle");
        QTEST(SongTexts::albumRowSubtitle(song), "albumRowSubtitle");
        QTEST(SongTexts::queueTitle(song, false), "queueTitle");
        QTEST(SongTexts::playerTitle(song), "playerTitle");
        QTEST(SongTexts::playerSubtitle(song), "playerSubtitle");

        // A programme queue reads as the programme's rows; any other queue
        // gives a programme's entry the same two lines, others one.
        QCOMPARE(SongTexts::queueTitle(song, true), title);
        QCOMPARE(SongTexts::queueSubtitle(song, true), programmeAndDate);
        // Outside a programme queue the subtitle is the programme-and-date line only for entries
        // with an artistId, and empty otherwise.
        QCOMPARE(SongTexts::queueSubtitle(song, false), song.artistId ? programmeAndDate : QString());
    }

    void downloadFileNames_data()
    {
        // programmeFile is checked against downloadFileName and albumFile against
        // albumDownloadFileName.
        QTest::addColumn<Song>("song");
        QTest::addColumn<QString>("programmeFile");
        QTest::addColumn<QString>("albumFile");

        // The programme name prefers programme and date, while the album name prefers the album
        // title.
        QTest::newRow("programme and date; album title")
            << programmeEpisode([](Song &s) { s.albumtitle = QStringLiteral("第一课"); }) << kBoth + ".mp3"
            << QStringLiteral("第一课.mp3");
        // With no programme name, the programme file uses the date; the album file, having no
        // album title, uses the title.
        QTest::newRow("date alone") << programmeEpisode([](Song &s) { s.artistName.reset(); })
                                    << kDay + ".mp3" << QStringLiteral("第一讲.mp3");
        QTest::newRow("neither: the title")
            << albumEpisode() << QStringLiteral("引言.mp3") << QStringLiteral("第一课.mp3");
        // The album name skips a blank album title and trims the title it falls back to, while the
        // programme name keeps the title's spaces (" 引言 .mp3").
        QTest::newRow("album title of spaces: the row's title, trimmed") << albumEpisode([](Song &s) {
            s.albumtitle = QStringLiteral("  ");
            s.title = QStringLiteral(" 引言 ");
        }) << QStringLiteral(" 引言 .mp3") << QStringLiteral("引言.mp3");
        // Lacking both album title and title, both names use the programme-and-date line.
        QTest::newRow("a programme's episode without album title: programme and date")
            << programmeEpisode([](Song &s) { s.title.reset(); }) << kBoth + ".mp3" << kBoth + ".mp3";
        // An empty title and an album title of a single space leave no name, so both use the id,
        // 77.
        QTest::newRow("no name at all: the id") << with([](Song &s) {
            s.title = QString();
            s.albumtitle = QStringLiteral(" ");
        }) << QStringLiteral("77.mp3") << QStringLiteral("77.mp3");
    }
    void downloadFileNames()
    {
        QFETCH(Song, song);
        QTEST(SongTexts::downloadFileName(song), "programmeFile");
        QTEST(SongTexts::albumDownloadFileName(song), "albumFile");
    }

    void shares_data()
    {
        QTest::addColumn<Place>("place");
        QTest::addColumn<Song>("song");
        QTest::addColumn<bool>("programmeArt");
        QTest::addColumn<bool>("withCategory");
        QTest::addColumn<Share>("share");

        // Expected posters: the episode's own square picture, the programme cover, the category's
        // picture, and the default cover that only the player album falls back to.
        const QString square = QStringLiteral("https://img.test/sq/1.png");
        const QString programmeCover = QStringLiteral("https://img.test/cxll.png");
        const QString categoryCover = QStringLiteral("https://img.test/cat/4000.png");
        const QString defaultCover = QStringLiteral("https://img.test/qvsn.png");
        const QString title = QStringLiteral("第一讲");
        const Song pictured = programmeEpisode([&](Song &s) { s.avatarSq = square; });
        const Song untitled = programmeEpisode([](Song &s) { s.title.reset(); });

        // The programme's rows and the programme queue.
        QTest::newRow("row: the episode's picture")
            << Place::ProgrammeRow << pictured << true << false << Share { title, kBoth, square };
        // An empty avatarSq counts as no picture, so the programme cover is used when the
        // programme has art.
        QTest::newRow("row: empty picture, programme cover")
            << Place::ProgrammeRow << programmeEpisode([](Song &s) { s.avatarSq = QString(); }) << true
            << false << Share { title, kBoth, programmeCover };
        QTest::newRow("row: no artwork anywhere, no poster")
            << Place::ProgrammeRow << programmeEpisode() << false << false << Share { title, kBoth, {} };
        QTest::newRow("row: no title, programme and date twice")
            << Place::ProgrammeRow << untitled << false << false << Share { kBoth, kBoth, {} };

        QTest::newRow("album row: category picture")
            << Place::AlbumRow << albumEpisode() << false << true
            << Share { QStringLiteral("引言"), QStringLiteral("第一课"), categoryCover };
        QTest::newRow("album row: no category, no poster; no title, album title")
            << Place::AlbumRow << albumEpisode([](Song &s) { s.title = QString(); }) << false << false
            << Share { QStringLiteral("第一课"), QStringLiteral("第一课"), {} };

        QTest::newRow("player: the episode's picture, even without programme art")
            << Place::PlayerProgramme << pictured << false << false << Share { title, kBoth, square };
        QTest::newRow("player: programme cover without programme art")
            << Place::PlayerProgramme << programmeEpisode() << false << false
            << Share { title, kBoth, programmeCover };
        // On the player, a missing title gives the programme name as the first field, not the
        // title.
        QTest::newRow("player: no title, the speaker") << Place::PlayerProgramme << untitled << true << false
                                                       << Share { kProgramme, kBoth, programmeCover };
        QTest::newRow("player: speaker without date")
            << Place::PlayerProgramme << programmeEpisode([](Song &s) { s.time.reset(); }) << true << false
            << Share { title, kProgramme, programmeCover };
        // With only a date, the player joins an absent programme name with the dash, giving
        // "-2024-03-15", and an empty second field.
        QTest::newRow("player: only a date")
            << Place::PlayerProgramme << with([&](Song &s) { s.time = kDay; }) << true << false
            << Share { "-" + kDay, QString(), programmeCover };
        // With nothing set at all, the first field is the lone dash.
        QTest::newRow("player: nothing") << Place::PlayerProgramme << with([](Song &) {}) << true << false
                                         << Share { QStringLiteral("-"), QString(), programmeCover };

        QTest::newRow("player album")
            << Place::PlayerAlbum << albumEpisode() << false << true
            << Share { QStringLiteral("引言"), QStringLiteral("第一课"), categoryCover };
        // An album share with no category gets the default cover, and the player keeps the empty
        // title as it is.
        QTest::newRow("player album without category: default cover; empty title kept")
            << Place::PlayerAlbum << albumEpisode([](Song &s) { s.title = QString(); }) << false << false
            << Share { QString(), QStringLiteral("第一课"), defaultCover };
    }
    void shares()
    {
        QFETCH(Place, place);
        QFETCH(Song, song);
        QFETCH(bool, programmeArt);
        QFETCH(bool, withCategory);
        QFETCH(Share, share);
        const Artist artist = programme(programmeArt);
        // The category's picture path "cat/4000.png" on the test image host is what yields
        // categoryCover.
        const std::optional<AlbumCategory> category = withCategory
            ? std::optional<AlbumCategory>(AlbumCategory { 4000, QStringLiteral("讲道信息"), "cat/4000.png" })
            : std::nullopt;

        // Each switch case assigns got; every Place value has a case.
        Share got;
        switch (place) {
        case Place::ProgrammeRow:
            got = SongTexts::programmeRowShare(song, artist, cdn());
            break;
        case Place::AlbumRow:
            got = SongTexts::albumRowShare(song, category, cdn());
            break;
        case Place::PlayerProgramme:
            got = SongTexts::playerProgrammeShare(song, artist, cdn());
            break;
        case Place::PlayerAlbum:
            got = SongTexts::playerAlbumShare(song, category, cdn());
            break;
        }
        // The fields are compared one by one, so a failure names the field that differs.
        QCOMPARE(got.author, share.author);
        QCOMPARE(got.name, share.name);
        QCOMPARE(got.poster, share.poster);
    }
};

// Runs without an application object, since every call under test works on plain values.
QTEST_APPLESS_MAIN(TestSongTexts)
#include "tst_song_texts.moc"
