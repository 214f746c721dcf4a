// Episode lists: the live stream, the built-in programme list, the
// programme and official feed lists with their keys and orders, the remote
// album lists, the line assets by album id and the Bible edition lookups.
#include <QScopeGuard>
#include <QtTest>

#include "catalogue_fixture.h"
#include "config/deployment.h"
#include "repositories/song_data_provider.h"
#include "repositories/song_repository.h"
#include "support/await.h"
#include "utils/filter_error.h"
#include "utils/http_access.h"
#include "json/json_reader.h"
#include "utils/song_filter.h"

// Registers TestHost::Answer as a metatype so it can be a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(TestHost::Answer)

using namespace catalogue_fixture;

namespace {

// An episode in the ordinary form. (Addresses are built from plain string
// literals: moc reads a "//" inside a raw string as a comment.)
QByteArray entry(int id, const QByteArray &extra = {})
{
    // One episode in the ordinary form: a path ending in the id and ".mp3", and a numeric id.
    // `extra` goes before the closing brace, so it must start with a comma.
    return "{\"path\":\"https://elsewhere.example/" + QByteArray::number(id)
        + ".mp3\",\"id\":" + QByteArray::number(id) + extra + "}";
}

// Three entries with ids 1, 2, 3 in file order.
QByteArray ordinaryList()
{
    // Only the first entry has a title, so the first song's fields differ from the rest.
    return "[" + entry(1, R"(,"title":"one")") + "," + entry(2) + "," + entry(3) + "]";
}

QByteArray officialEntry(const QByteArray &id)
{
    // One entry in the feed form. It uses `url` instead of `path`, a string `sermon_id`, a series
    // title "S" and avatar "a.png", which the key-and-order test reads back.
    return "{\"url\":\"https://elsewhere.example/" + id + ".mp3\"," + R"("sermon_id":")" + id
        + R"(","series_title":"S","sermon_publish_up":"2024-03-15","sermon_notes":"N","avatar_sq":"a.png"})";
}

QByteArray officialList()
{
    return "[" + officialEntry("1") + "," + officialEntry("2") + "," + officialEntry("3") + "]";
}

QList<qint64> ids(const QList<Song> &songs)
{
    // Reduces songs to their ids so order checks compare plain number lists.
    QList<qint64> out;
    for (const Song &s : songs)
        out << s.id;
    return out;
}

} // namespace

class TestSongSources : public QObject
{
    Q_OBJECT

    TestHost m_host;

private Q_SLOTS:
    // The host is started once for the whole class. init clears it before each test, so request
    // counts cover only that test.
    void initTestCase() { QVERIFY(start(m_host)); }
    void init() { reset(m_host); }

    void liveStream()
    {
        SongDataProvider provider;
        // Programme 1000 "live" gives one fixed song. Its path comes from the deployment value,
        // and every optional field is empty.
        const QList<Song> songs = await(provider.fetchSongsOnline(programme(1000, "live")));
        QCOMPARE(songs.size(), 1);
        const Song &s = songs.first();
        QCOMPARE(s.id, 99999999);
        QCOMPARE(s.title, QStringLiteral("Sennet"));
        QCOMPARE(s.artistName, QStringLiteral("Sennet"));
        QCOMPARE(s.artistId, 1000);
        QCOMPARE(s.time, QStringLiteral(""));
        QCOMPARE(s.path, Deployment::value("live-stream"));
        QVERIFY(!s.albumId && !s.bookId && !s.chapterId && !s.wx && !s.html && !s.avatarSq);

        SongRepository repository;
        // The repository returns the same single song even with reversed set. The host sees no
        // request, so the live entry is built locally.
        QCOMPARE(await(repository.fetchSongsOnline(programme(1000, "live"), true)), songs);
        QVERIFY(m_host.requests().isEmpty());
    }

    void builtInProgramme()
    {
        SongRepository repository;
        // Programme 49 "dp" is read from the bundled asset with the current CDN snapshot. The
        // reversed flag is false and no request is made.
        const QList<Song> expected = parseSong(asset("dp_all_songs.json"), GlobalCdnConfig::snapshot());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(await(repository.fetchSongsOnline(programme(49, "dp"), false)), expected);
        QCOMPARE(await(repository.fetchDpSongsFromAssets()), expected);
        QVERIFY(m_host.requests().isEmpty());
    }

    void programmeKeyAndOrder_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<qint64>>("order");
        const QList<qint64> file { 1, 2, 3 };
        const QList<qint64> back { 3, 2, 1 };
        // Ids above 2000 key the file by id and keep file order, and reversed flips it. Otherwise
        // the short name is the key and the list comes back reversed. So "reversed twice" (2000
        // with the flag) gives file order.
        QTest::newRow("official 2001") << qint64(2001) << "feed" << false << "/all_2001_songs.json" << file;
        QTest::newRow("official 2001 reversed")
            << qint64(2001) << "feed" << true << "/all_2001_songs.json" << back;
        QTest::newRow("date programme")
            << qint64(20240315) << "20240315" << false << "/all_20240315_songs.json" << file;
        QTest::newRow("2000 by short name")
            << qint64(2000) << "prog" << false << "/all_prog_songs.json" << back;
        QTest::newRow("2000 reversed twice")
            << qint64(2000) << "prog" << true << "/all_prog_songs.json" << file;
        // The short name is percent-encoded into the path: "/" becomes %2F and a space %20.
        QTest::newRow("short name encoded")
            << qint64(12) << "a/b c" << false << "/all_a%2Fb%20c_songs.json" << back;
    }
    void programmeKeyAndOrder()
    {
        QFETCH(qint64, id);
        QFETCH(QString, shortName);
        QFETCH(bool, reversed);
        QFETCH(QString, path);
        QFETCH(QList<qint64>, order);
        // The feed form is served for ids above 2000 and the ordinary form otherwise, matching the
        // form the repository expects for each.
        m_host.serve(kJsonHost, path, TestHost::Answer::json(id > 2000 ? officialList() : ordinaryList()));

        SongRepository repository;
        const QList<Song> songs = await(repository.fetchSongsOnline(programme(id, shortName), reversed));
        QCOMPARE(ids(songs), order);
        // Exactly one request per fetch, sent to the JSON host at the keyed path.
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_host.requests().first().host, kJsonHost);
        QCOMPARE(m_host.requests().first().path, path);
        // The feed form fills what the ordinary form cannot, and back.
        if (id > 2000) {
            // The feed form fills the avatar from avatar_sq and the artist name from series_title.
            // The ordinary form has no avatar.
            QCOMPARE(songs.first().avatarSq, QStringLiteral("a.png"));
            QCOMPARE(songs.first().artistName, QStringLiteral("S"));
        } else {
            QVERIFY(!songs.first().avatarSq);
        }
    }

    void programmeListFailures_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<TestHost::Answer>("answer");
        // Covers transport failures, a wrong content type, an object root, a missing path, a
        // non-numeric sermon_id, and each form sent where the other is expected.
        QTest::newRow("status 500") << qint64(12) << TestHost::Answer::withStatus(500);
        QTest::newRow("dropped") << qint64(2001) << TestHost::Answer::dropped();
        QTest::newRow("html") << qint64(12) << TestHost::Answer::text("<html/>", "text/html");
        QTest::newRow("object") << qint64(12) << TestHost::Answer::json(R"({"songs":[]})");
        QTest::newRow("ordinary entry without path")
            << qint64(12) << TestHost::Answer::json("[" + entry(1) + R"(,{"id":2}])");
        QTest::newRow("feed id not a number") << qint64(
            2001) << TestHost::Answer::json("[" + officialEntry("1") + "," + officialEntry("12a") + "]");
        QTest::newRow("feed entry in ordinary form")
            << qint64(2001) << TestHost::Answer::json(ordinaryList());
        QTest::newRow("ordinary entries in feed form")
            << qint64(12) << TestHost::Answer::json(officialList());
    }
    void programmeListFailures()
    {
        QFETCH(qint64, id);
        QFETCH(TestHost::Answer, answer);
        m_host.setFallback(answer);
        SongRepository repository;
        // Any std::exception passes, so the row checks only that the fetch fails, not which error
        // it raises.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, await(repository.fetchSongsOnline(programme(id, "p"), false)));
        m_host.setFallback(TestHost::Answer::withStatus(404));
    }

    // An answer with no list in it is an empty episode list, for a
    // programme (ordinary or feed) and for an album alike.
    void emptyEpisodeList_data()
    {
        // 0 marks the album-list row; the other ids pick the ordinary form (12) or the feed form
        // (2001).
        QTest::addColumn<qint64>("id"); // programme id; 0: the album list
        QTest::addColumn<TestHost::Answer>("answer");
        // Each of the three kinds is paired with every answer from emptyListAnswers, and the rows
        // are named "kind name".
        for (const auto &[kind, id] : { std::pair { "ordinary", qint64(12) },
                 std::pair { "feed", qint64(2001) }, std::pair { "album", qint64(0) } }) {
            for (const auto &[name, answer] : emptyListAnswers())
                QTest::addRow("%s %s", kind, name.constData()) << id << answer;
        }
    }
    void emptyEpisodeList()
    {
        QFETCH(qint64, id);
        QFETCH(TestHost::Answer, answer);
        m_host.setFallback(answer);
        // The guard restores the 404 fallback even when a QVERIFY returns early, so later tests do
        // not inherit the empty answer.
        const auto restore = qScopeGuard([this] { m_host.setFallback(TestHost::Answer::withStatus(404)); });
        SongRepository repository;
        if (id == 0)
            QVERIFY(await(repository.fetchAlbumSongsOnline(9050)).isEmpty());
        else
            QVERIFY(await(repository.fetchSongsOnline(programme(id, "p"), true)).isEmpty());
        // One request only: an empty answer is taken as the result, not retried.
        QCOMPARE(m_host.requests().size(), 1);
    }

    void remoteAlbum()
    {
        // Album lists come from the catalog host at "/<id>.json" and keep file order, unlike
        // ordinary programme lists.
        m_host.serve(kCatalogHost, "/9050.json", TestHost::Answer::json(ordinaryList()));
        m_host.serve(kCatalogHost, "/9051.json", TestHost::Answer::json("[]"));
        SongRepository repository;
        QCOMPARE(ids(await(repository.fetchAlbumSongsOnline(9050))), (QList<qint64> { 1, 2, 3 }));
        QVERIFY(await(repository.fetchAlbumSongsOnline(9051)).isEmpty());
        // 9052 is not served, so the 404 fallback answers and the fetch raises HttpError.
        QVERIFY_THROWS_EXCEPTION(HttpError, await(repository.fetchAlbumSongsOnline(9052)));
        // Three fetches make three requests, so nothing is cached between album ids.
        QCOMPARE(m_host.requests().size(), 3);
        QCOMPARE(m_host.requests().first().host, kCatalogHost);
    }

    void assetSourceByAlbumId_data()
    {
        QTest::addColumn<qint64>("albumId");
        QTest::addColumn<int>("source");
        using S = SongRepository::Source;
        // Albums 401–504 are Crvn and 9000–9144 are Kesotg; every other id falls back to Vdl. The
        // rows sit on each side of both range edges.
        QTest::newRow("400") << qint64(400) << int(S::Vdl);
        QTest::newRow("401") << qint64(401) << int(S::Crvn);
        QTest::newRow("504") << qint64(504) << int(S::Crvn);
        QTest::newRow("505") << qint64(505) << int(S::Vdl);
        QTest::newRow("8999") << qint64(8999) << int(S::Vdl);
        QTest::newRow("9000") << qint64(9000) << int(S::Kesotg);
        QTest::newRow("9144") << qint64(9144) << int(S::Kesotg);
        QTest::newRow("9145") << qint64(9145) << int(S::Vdl);
    }
    void assetSourceByAlbumId()
    {
        QFETCH(qint64, albumId);
        QFETCH(int, source);
        // Compared as int because the data column holds the enum's value.
        QCOMPARE(int(SongRepository::songSourceOfAlbum(albumId)), source);
    }

    void assetAlbumEpisodes_data()
    {
        QTest::addColumn<qint64>("albumId");
        QTest::addColumn<QString>("file");
        QTest::newRow("crvn 401") << qint64(401) << "crvn_songs.json";
        QTest::newRow("crvn 504") << qint64(504) << "crvn_songs.json";
        QTest::newRow("kesotg 9050") << qint64(9050) << "kes_otg_songs.json";
        QTest::newRow("kesotg 9144") << qint64(9144) << "kes_otg_songs.json";
        QTest::newRow("vdl 101") << qint64(101) << "vdl_otg_songs.json";
    }
    void assetAlbumEpisodes()
    {
        QFETCH(qint64, albumId);
        QFETCH(QString, file);
        SongRepository repository;
        // Episodes come from the asset file picked by the album id and are filtered to that album.
        // No request is made.
        const QList<Song> songs = await(repository.getSongsByAlbumId(albumId));
        QVERIFY(!songs.isEmpty());
        QCOMPARE(songs, filterSongByAlbumId(parseSong(asset(file), GlobalCdnConfig::snapshot()), albumId));
        QVERIFY(m_host.requests().isEmpty());
    }

    void assetParseUsesTheSettingsOfTheRequest()
    {
        SongRepository repository;
        const QList<Song> before = await(repository.getSongsByAlbumId(9050));
        const auto &table = GlobalCdnConfig::table();
        // Sets every CDN setting through the table's member pointers to "s<i>.example", so each
        // setting gets a distinct value.
        for (std::size_t i = 0; i < table.size(); ++i)
            GlobalCdnConfig::settings().*(table[i].member) = QStringLiteral("s%1.example").arg(i);
        const QList<Song> after = await(repository.getSongsByAlbumId(9050));
        QCOMPARE(after,
            filterSongByAlbumId(parseSong(asset("kes_otg_songs.json"), GlobalCdnConfig::snapshot()), 9050));
        // The second fetch must build paths from the new settings, so a parse made with the old
        // settings is not reused.
        QVERIFY(after.first().path != before.first().path);
    }

    void bibleEpisodes_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::newRow("ESV") << "esv";
        QTest::newRow("Verdell") << "vdl";
        QTest::newRow("dramatised") << "xiju";
    }
    void bibleEpisodes()
    {
        QFETCH(QString, edition);
        SongRepository repository;
        // Picks the repository method of the row's edition; any value other than "esv" or "vdl"
        // selects the dramatised one.
        auto byBook = [&](qint64 book) {
            return edition == "esv" ? repository.getBibleEsvSongsByBookId(book)
                : edition == "vdl"  ? repository.getBibleVdlSongsByBookId(book)
                                    : repository.getBibleXijuSongsByBookId(book);
        };
        auto byChapter = [&](qint64 book, qint64 chapter) {
            return edition == "esv" ? repository.getBibleEsvSongsByBookIdChapterId(book, chapter)
                : edition == "vdl"  ? repository.getBibleVdlSongsByBookIdChapterId(book, chapter)
                                    : repository.getBibleXijuSongsByBookIdChapterId(book, chapter);
        };
        // Genesis gives 50 episodes, one per chapter, in chapter order.
        const QList<Song> genesis = await(byBook(1));
        QCOMPARE(genesis.size(), 50);
        for (int i = 0; i < genesis.size(); ++i) {
            QCOMPARE(genesis.at(i).bookId, 1);
            QCOMPARE(genesis.at(i).chapterId, i + 1);
        }
        // The chapter lookup for chapter 3 must equal the third episode of the book list.
        QCOMPARE(await(byChapter(1, 3)), genesis.at(2));
        QCOMPARE(await(byChapter(66, 22)).chapterId, 22);
        // An unknown book gives an empty list, but a missing chapter (1:51, or 0:0) throws
        // FilterError.
        QVERIFY(await(byBook(67)).isEmpty());
        QVERIFY_THROWS_EXCEPTION(FilterError, await(byChapter(1, 51)));
        QVERIFY_THROWS_EXCEPTION(FilterError, await(byChapter(0, 0)));
    }

    void episodeAssetErrors()
    {
        const CdnSettings cdn = GlobalCdnConfig::snapshot();
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError, parseSong(R"([{"path":"p","id":1},{"path":"p","id":"2"}])", cdn));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseSong(R"({"path":"p","id":1})", cdn));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, parseSong("[1]", cdn));
        // An empty array is a valid, empty episode list.
        QVERIFY(parseSong("[]", cdn).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSongSources)
#include "tst_song_sources.moc"
