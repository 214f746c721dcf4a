// Programme lists: the run-long caches of the programme and programme
// category lists, the category filter and order, the short-name lookup, the
// date programmes of the daily-updates category and the archives.
#include <QtTest>

#include "catalogue_fixture.h"
#include "repositories/artist_category_data_provider.h"
#include "repositories/artist_category_repository.h"
#include "repositories/artist_data_provider.h"
#include "repositories/artist_past_repository.h"
#include "repositories/artist_repository.h"
#include "support/await.h"
#include "utils/date_util.h"

#include <limits>

// Registers the answer type so that data rows can carry host answers.
Q_DECLARE_METATYPE(TestHost::Answer)

using namespace catalogue_fixture;

namespace {

// These are the two remote programme list paths on the catalogue host.
const QString kArtistsPath = QStringLiteral("/artist.json");
const QString kCategoriesPath = QStringLiteral("/artistCategory.json");

// The name is "N " plus the short name and oneword is always "w"; for example, artistJson(12,
// "early", 1, 10) gives {"id":12,"sort":10,"name":"N
// early","artistCategoryId":1,"oneword":"w","shortName":"early"}.
QByteArray artistJson(
    qint64 id, const QByteArray &shortName, qint64 categoryId, qint64 sort, const QByteArray &extra = {})
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"sort":)" + QByteArray::number(sort) + R"(,"name":"N )"
        + shortName + R"(","artistCategoryId":)" + QByteArray::number(categoryId)
        + R"(,"oneword":"w","shortName":")" + shortName + "\"" + extra + "}";
}

QByteArray list(const QList<QByteArray> &elements)
{
    return "[" + elements.join(',') + "]";
}

QStringList shortNames(const QList<Artist> &artists)
{
    QStringList out;
    for (const Artist &a : artists)
        out << a.shortName;
    return out;
}

QStringList categoryNames(const QList<ArtistCategory> &categories)
{
    QStringList out;
    for (const ArtistCategory &c : categories)
        out << c.name;
    return out;
}

} // namespace

class TestArtistSources : public QObject
{
    Q_OBJECT

    TestHost m_host;

    // Two programmes share the short name "early", in categories 1 and 3, for the lookup tests;
    // hiddenFalse carries a hidden key set to false and the lowest sort in category 1.
    QByteArray programmes()
    {
        return list({
            artistJson(11, "late", 1, 30),
            artistJson(12, "early", 1, 10),
            artistJson(13, "hiddenFalse", 1, 5, R"(,"hidden":false)"),
            artistJson(14, "middle", 1, 20, R"(,"past":true,"artMedium":"m.png")"),
            artistJson(15, "elsewhere", 2, 1),
            artistJson(16, "early", 3, 1),
        });
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(start(m_host)); }
    void init() { reset(m_host); }

    void programmesOfCategory()
    {
        m_host.serve(kCatalogHost, kArtistsPath, TestHost::Answer::json(programmes()));
        ArtistRepository repository;
        // hiddenFalse does not appear in category 1's result, while middle, which has past and
        // artMedium, does.
        QCOMPARE(shortNames(await(repository.getArtistsByCategoryId(1))),
            (QStringList { "early", "middle", "late" }));
        QCOMPARE(shortNames(await(repository.getArtistsByCategoryId(2))), QStringList { "elsewhere" });
        // An unknown category gives an empty list, not an error.
        QVERIFY(await(repository.getArtistsByCategoryId(77)).isEmpty());
        // One request for all categories, the short-name lookup included.
        QCOMPARE(await(repository.fetchArtistByNameOnline("early")).size(), 2);
        QCOMPARE(m_host.requests().size(), 1);
        // The cache holds all six programmes, including the one missing from category 1's result.
        QCOMPARE(cachedArtists().size(), 6);
    }

    void sortValuesAtTheEdges()
    {
        // Ordering by the difference of two sort values would overflow here.
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        m_host.serve(kCatalogHost, kArtistsPath,
            TestHost::Answer::json(list({ artistJson(1, "max", 1, max), artistJson(2, "min", 1, min),
                artistJson(3, "zero", 1, 0) })));
        ArtistRepository repository;
        // The expected order is ascending across the full qint64 range, from min through zero to
        // max.
        QCOMPARE(
            shortNames(await(repository.getArtistsByCategoryId(1))), (QStringList { "min", "zero", "max" }));
    }

    // Matching is exact and case-sensitive, and an empty name matches nothing.
    void shortNameLookup_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<int>("found");
        QTest::newRow("known") << "middle" << 1;
        QTest::newRow("two with that name") << "early" << 2;
        QTest::newRow("unknown") << "nobody" << 0;
        QTest::newRow("case differs") << "Middle" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void shortNameLookup()
    {
        QFETCH(QString, shortName);
        QFETCH(int, found);
        m_host.serve(kCatalogHost, kArtistsPath, TestHost::Answer::json(programmes()));
        ArtistRepository repository;
        const QList<Artist> artists = await(repository.fetchArtistByNameOnline(shortName));
        QCOMPARE(artists.size(), found);
        for (const Artist &a : artists)
            QCOMPARE(a.shortName, shortName);
    }

    void programmeListCachedOnce()
    {
        m_host.serve(kCatalogHost, kArtistsPath, TestHost::Answer::json(programmes()));
        ArtistDataProvider provider;
        const QList<Artist> first = await(provider.fetchArtistsOnline());
        // The host is changed after the first fetch, and a second fetch that still succeeds with
        // one request shows the list came from the cache.
        GlobalCdnConfig::settings().albumJson = m_host.hostPort("cdn.localhost");
        QCOMPARE(await(provider.fetchArtistsOnline()), first);
        QCOMPARE(m_host.requests().size(), 1);
    }

    void remoteFailures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestHost::Answer>("answer");
        // Five generic failures for each path make ten rows, and three malformed-element rows
        // follow.
        for (const QString &path : { kArtistsPath, kCategoriesPath }) {
            const QByteArray p = path.toUtf8();
            QTest::addRow("%s status 503", p.constData()) << path << TestHost::Answer::withStatus(503);
            QTest::addRow("%s dropped", p.constData()) << path << TestHost::Answer::dropped();
            QTest::addRow("%s html", p.constData())
                << path << TestHost::Answer::text("<html>oops</html>", "text/html");
            QTest::addRow("%s object", p.constData()) << path << TestHost::Answer::json(R"({"list":[]})");
            QTest::addRow("%s text", p.constData()) << path << TestHost::Answer::json(R"(" ")");
        }
        QTest::newRow("programme without oneword")
            << kArtistsPath
            << TestHost::Answer::json(
                   list({ artistJson(1, "a", 1, 1), R"({"id":2,"sort":1,"name":"b","shortName":"b"})" }));
        QTest::newRow("category with text id")
            << kCategoriesPath << TestHost::Answer::json(R"([{"id":1,"name":"a"},{"id":"2","name":"b"}])");
        QTest::newRow("category hidden as text")
            << kCategoriesPath << TestHost::Answer::json(R"([{"id":1,"name":"a","hidden":"yes"}])");
    }
    void remoteFailures()
    {
        QFETCH(QString, path);
        QFETCH(TestHost::Answer, answer);
        m_host.serve(kCatalogHost, path, answer);
        if (path == kArtistsPath) {
            ArtistRepository repository;
            QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.getArtistsByCategoryId(1)));
            QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.fetchArtistByNameOnline("a")));
            QVERIFY(cachedArtists().isEmpty());
        } else {
            ArtistCategoryRepository repository;
            // No built-in categories on failure either: the error is all.
            QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.getArtistCategories()));
            QVERIFY(cachedArtistCategories().isEmpty());
        }
        // The programme path is called twice and must be requested twice, so a failure is not
        // cached; the category path is called once.
        QCOMPARE(m_host.requestsTo(path).size(), path == kArtistsPath ? 2 : 1);
    }

    void emptyProgrammeListRefetches()
    {
        m_host.serve(kCatalogHost, kArtistsPath, TestHost::Answer::json("[]"));
        ArtistRepository repository;
        QVERIFY(await(repository.getArtistsByCategoryId(1)).isEmpty());
        // Different methods share the one list, and the empty answer was not kept, so each call
        // requests it again.
        QVERIFY(await(repository.fetchArtistByNameOnline("early")).isEmpty());
        QCOMPARE(m_host.requestsTo(kArtistsPath).size(), 2);
    }

    // An answer with no list in it gives the list as it starts (nothing, or
    // the two built-in categories) and is not kept: the next call asks again.
    void emptyAnswerGivesListAsItStarts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestHost::Answer>("answer");
        // Three paths times six empty answers make eighteen rows; the archive path is the one
        // "abc" maps to.
        for (const QString &path : { kArtistsPath, kCategoriesPath, QStringLiteral("/abc_albums.json") }) {
            for (const auto &[name, answer] : emptyListAnswers())
                QTest::addRow("%s %s", qPrintable(path), name.constData()) << path << answer;
        }
    }
    void emptyAnswerGivesListAsItStarts()
    {
        QFETCH(QString, path);
        QFETCH(TestHost::Answer, answer);
        m_host.serve(kCatalogHost, path, answer);
        for (int call = 0; call < 2; ++call) {
            if (path == kArtistsPath) {
                // A fresh provider is used on each call, so any reuse would have to come from the
                // run-long cache, and it stays empty.
                QVERIFY(await(ArtistDataProvider().fetchArtistsOnline()).isEmpty());
                QVERIFY(cachedArtists().isEmpty());
            } else if (path == kCategoriesPath) {
                QCOMPARE(categoryNames(await(ArtistCategoryDataProvider().fetchArtistCategoriesOnline())),
                    (QStringList { "当日节目", "每日更新" }));
                QVERIFY(cachedArtistCategories().isEmpty());
            } else {
                QVERIFY(await(ArtistPastRepository().getArtistPasts("abc")).isEmpty());
            }
        }
        // Each path is requested on both calls.
        QCOMPARE(m_host.requestsTo(path).size(), 2);
    }

    void dailyUpdatesAreDateProgrammes()
    {
        const QDate today = QDate::currentDate();
        ArtistRepository repository;
        // Category 99 is built locally, so no list is served for it.
        QList<Artist> artists = await(repository.getArtistsByCategoryId(99));
        // Retry once across midnight rather than fail on the date change.
        if (QDate::currentDate() != today)
            artists = await(repository.getArtistsByCategoryId(99));
        QVERIFY(m_host.requests().isEmpty());
        QCOMPARE(artists.size(), 30);
        QCOMPARE(artists.first(), makeDateArtist(QDate::currentDate()));
        // The list runs 30 days back from today: if today is 2024-03-15, the last entry is
        // 2024-02-15.
        QCOMPARE(artists.last().name, formatYyyyMMdd(QDate::currentDate().addDays(-29)));
        for (const Artist &a : artists)
            QCOMPARE(a.sort, 1);
    }

    void dateProgrammes()
    {
        // The time of day does not affect the result, and 30 entries come back.
        const QList<Artist> artists
            = ArtistDataProvider::get90DayArtists(QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
        QCOMPARE(artists.size(), 30);
        const Artist &first = artists.first();
        // The id is the date written as the number yyyyMMdd.
        QCOMPARE(first.id, 20240315);
        QCOMPARE(first.name, QStringLiteral("20240315"));
        QCOMPARE(first.shortName, QStringLiteral("20240315"));
        // oneword is the weekday name, here Friday.
        QCOMPARE(first.oneword, QStringLiteral("星期五"));
        QCOMPARE(first.sort, 1);
        // Every optional field of a date programme is left empty.
        QVERIFY(!first.artistCategoryId && !first.artMedium && !first.hidden && !first.past && !first.cbox);
        // Through the leap day into February.
        QCOMPARE(artists.at(15).id, 20240229);
        QCOMPARE(artists.at(15).oneword, QStringLiteral("星期四"));
        QCOMPARE(artists.last().id, 20240215);
        QCOMPARE(makeDateArtist(QDate(2024, 3, 17)).oneword, QStringLiteral("星期日"));
        // Month and day are zero-padded in the name.
        QCOMPARE(makeDateArtist(QDate(2024, 3, 5)).name, QStringLiteral("20240305"));
    }

    void weekdayTable()
    {
        const QStringList expected { "星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日" };
        // Keys 1 to 7 follow Qt's dayOfWeek numbering, Monday to Sunday.
        QCOMPARE(weeks().keys(), (QList<int> { 1, 2, 3, 4, 5, 6, 7 }));
        QCOMPARE(weeks().values(), expected);
    }

    void programmeCategories()
    {
        m_host.serve(
            kCatalogHost, kCategoriesPath, TestHost::Answer::json(R"([{"id":5,"sort":2,"name":"second"},
                {"id":6,"name":"no sort"},
                {"id":7,"sort":-1,"name":"first"},
                {"id":8,"sort":1,"name":"hidden","hidden":false},
                {"id":9,"sort":1,"name":"one"}])"));
        ArtistCategoryRepository repository;
        const QList<ArtistCategory> categories = await(repository.getArtistCategories());
        // The built-ins (ids 0 and 99) land after the negative sort and before sort 1, entries
        // without sort come last, and "hidden" does not appear.
        QCOMPARE(categoryNames(categories),
            (QStringList { "first", "当日节目", "每日更新", "one", "second", "no sort" }));
        QCOMPARE(categories.at(1).id, 0);
        QCOMPARE(categories.at(2).id, 99);
        // The cache keeps the built-ins first and the file order after them.
        QCOMPARE(categoryNames(cachedArtistCategories()),
            (QStringList { "当日节目", "每日更新", "second", "no sort", "first", "hidden", "one" }));
        // A repeat call equals the first and makes no new request.
        QCOMPARE(await(repository.getArtistCategories()), categories);
        QCOMPARE(m_host.requests().size(), 1);
    }

    void emptyCategoryListGivesBuiltInsAndRefetches()
    {
        m_host.serve(kCatalogHost, kCategoriesPath, TestHost::Answer::json("[]"));
        ArtistCategoryRepository repository;
        // An empty category list gives the two built-ins, is not cached, and is fetched again on
        // the next call.
        QCOMPARE(
            categoryNames(await(repository.getArtistCategories())), (QStringList { "当日节目", "每日更新" }));
        QVERIFY(cachedArtistCategories().isEmpty());
        QCOMPARE(
            categoryNames(await(repository.getArtistCategories())), (QStringList { "当日节目", "每日更新" }));
        QCOMPARE(m_host.requestsTo(kCategoriesPath).size(), 2);
    }

    void archives_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("path");
        // The short name is percent-encoded into "/<name>_albums.json": "/" becomes %2F, "?"
        // becomes %3F, "#" becomes %23 and a space becomes %20.
        QTest::newRow("plain") << "abc"
                               << "/abc_albums.json";
        // A name from a shared link cannot reach another file.
        QTest::newRow("slash") << "../artist"
                               << "/..%2Fartist_albums.json";
        QTest::newRow("query") << "a?b#c"
                               << "/a%3Fb%23c_albums.json";
        QTest::newRow("space") << "a b"
                               << "/a%20b_albums.json";
    }
    void archives()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, path);
        // The second entry has an empty albums array and no albumCategory, and it is still
        // accepted.
        m_host.serve(kCatalogHost, path,
            TestHost::Answer::json(R"([{"id":1,"title":"2019","albums":[{"id":3,"name":"x","songCount":2}],
                "albumCategory":{"id":4,"name":"c","image":"i.png"}},
                {"id":2,"title":"2018","albums":[]}])"));
        ArtistPastRepository repository;
        const QList<ArtistPast> pasts = await(repository.getArtistPasts(shortName));
        QCOMPARE(m_host.requests().size(), 1);
        QCOMPARE(m_host.requests().first().path, path);
        QCOMPARE(pasts.size(), 2);
        QCOMPARE(pasts.at(0).title, QStringLiteral("2019"));
        QCOMPARE(pasts.at(0).albums.first().id, 3);
        QCOMPARE(pasts.at(0).albumCategory->id, 4);
        QVERIFY(pasts.at(1).albums.isEmpty());
    }

    // A missing file, an entry without albums, an album missing its name and songCount, and a list
    // served as text are each errors.
    void archiveFailures_data()
    {
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::newRow("missing") << TestHost::Answer::withStatus(404);
        QTest::newRow("entry without albums") << TestHost::Answer::json(R"([{"id":1,"title":"t"}])");
        QTest::newRow("bad album inside")
            << TestHost::Answer::json(R"([{"id":1,"title":"t","albums":[{"id":1}]}])");
        QTest::newRow("text") << TestHost::Answer::text("[]");
    }
    void archiveFailures()
    {
        QFETCH(TestHost::Answer, answer);
        m_host.serve(kCatalogHost, "/abc_albums.json", answer);
        ArtistPastRepository repository;
        QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.getArtistPasts("abc")));
    }

    void archivesAreNotCached()
    {
        m_host.serve(kCatalogHost, "/abc_albums.json",
            TestHost::Answer::json(R"([{"id":1,"title":"t","albums":[]}])"));
        ArtistPastRepository repository;
        await(repository.getArtistPasts("abc"));
        await(repository.getArtistPasts("abc"));
        // Two calls make two requests, because archives are fetched on every call.
        QCOMPARE(m_host.requests().size(), 2);
    }
};

// The suite runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestArtistSources)
#include "tst_artist_sources.moc"
