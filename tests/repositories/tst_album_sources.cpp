// Album lists: the source chosen by category id, the run-long caches of the
// two remote line lists, their failures, the category filter and order, the
// Bible edition lists and the album categories.
#include <QtTest>

#include "catalogue_fixture.h"
#include "repositories/album_category_repository.h"
#include "repositories/album_data_provider.h"
#include "repositories/album_repository.h"
#include "support/await.h"
#include "utils/album_filter.h"
#include "utils/http_access.h"
#include "utils/filter_error.h"
#include "utils/parse_list.h"

// Registers the answer type with Qt's meta-type system so that data rows can carry whole host
// answers through addColumn and QFETCH.
Q_DECLARE_METATYPE(TestHost::Answer)

using namespace catalogue_fixture;

namespace {

// These are the request paths of the two remote line lists on the catalogue host, and the tests
// compare recorded request paths against them to tell which list was read.
const QString kVdlPath = QStringLiteral("/albums_vdl_otg.json");
const QString kKesotgPath = QStringLiteral("/albums_kes_otg.json");

// The name is pasted in unescaped, so it must hold no quote or backslash, and extra goes in just
// before the closing brace, so it must start with a comma; for example, albumJson(1, "a", 1000)
// gives {"id":1,"name":"a","albumCategoryId":1000,"songCount":1}.
QByteArray albumJson(qint64 id, const QByteArray &name, qint64 categoryId, const QByteArray &extra = {})
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"name":")" + name + R"(","albumCategoryId":)"
        + QByteArray::number(categoryId) + R"(,"songCount":1)" + extra + "}";
}

// One album in every category the source table distinguishes, named after
// the list it comes from, so a result shows which list was read.
QByteArray oneAlbumPerCategory(const QByteArray &line)
{
    QByteArray out = "[";
    // The vdl list takes ids 1 to 9 and every other list takes 100 to 108, so no id is shared
    // between the two lists.
    qint64 id = line == "vdl" ? 1 : 100;
    for (qint64 category : { 401, 499, 500, 997, 999, 1000, 3000, 3008, 3009 }) {
        // Anything past the opening bracket means an element is already written, so the comma goes
        // only between elements.
        if (out.size() > 1)
            out += ',';
        // Each album is named after its list and category, for example "vdl 1000", and that name
        // is what the source test compares.
        out += albumJson(id++, line + ' ' + QByteArray::number(category), category);
    }
    return out + "]";
}

// The names keep list order, so a comparison against a QStringList checks the order as well as the
// contents.
QStringList names(const QList<Album> &albums)
{
    QStringList out;
    for (const Album &a : albums)
        out << a.name;
    return out;
}

} // namespace

// One test host serves the whole suite, and init() clears its answers, recorded requests and the
// caches before every test function and data row.
class TestAlbumSources : public QObject
{
    Q_OBJECT

    TestHost m_host;

private Q_SLOTS:
    // If the host cannot start, initTestCase fails and QtTest runs none of the tests.
    void initTestCase() { QVERIFY(start(m_host)); }
    void init() { reset(m_host); }

    // The rows sit on both sides of each edge the source table draws (499/500, 997/999,
    // 3000/3008/3009), each with the list expected to answer.
    void sourceByCategoryId_data()
    {
        QTest::addColumn<qint64>("categoryId");
        QTest::addColumn<QString>("source");
        QTest::newRow("401 crvn asset") << qint64(401) << "crvn";
        QTest::newRow("499 crvn asset") << qint64(499) << "crvn";
        QTest::newRow("500 vdl remote") << qint64(500) << "vdl";
        QTest::newRow("1000 vdl remote") << qint64(1000) << "vdl";
        QTest::newRow("3009 vdl remote") << qint64(3009) << "vdl";
        QTest::newRow("997 other asset") << qint64(997) << "other";
        QTest::newRow("999 other asset") << qint64(999) << "other";
        QTest::newRow("3000 kesotg remote") << qint64(3000) << "kesotg";
        QTest::newRow("3008 kesotg remote") << qint64(3008) << "kesotg";
    }
    void sourceByCategoryId()
    {
        QFETCH(qint64, categoryId);
        QFETCH(QString, source);
        // Both remote lists are served on every row, so a wrongly chosen remote list would show up
        // in the returned name and in the request path.
        m_host.serve(kCatalogHost, kVdlPath, TestHost::Answer::json(oneAlbumPerCategory("vdl")));
        m_host.serve(kCatalogHost, kKesotgPath, TestHost::Answer::json(oneAlbumPerCategory("kesotg")));

        AlbumRepository repository;
        const QList<Album> albums = await(repository.getAlbumsByCategoryId(categoryId));

        // A remote source must give exactly its one album for the category and make one request,
        // to its own path.
        if (source == "vdl" || source == "kesotg") {
            QCOMPARE(names(albums), QStringList { source + ' ' + QString::number(categoryId) });
            QCOMPARE(m_host.requests().size(), 1);
            QCOMPARE(m_host.requests().first().path, source == "vdl" ? kVdlPath : kKesotgPath);
        } else {
            // An asset source must equal the asset filtered by the same category and must make no
            // request at all.
            const QString file = source == "crvn" ? "albums_crvn.json" : "albums_other.json";
            QCOMPARE(albums, filterAlbumByCategoryId(parseAlbum(asset(file)), categoryId));
            QVERIFY(m_host.requests().isEmpty());
        }
    }

    void remoteListCachedOnceFilled_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("categoryId");
        QTest::newRow("vdl") << kVdlPath << qint64(1001);
        QTest::newRow("kesotg") << kKesotgPath << qint64(3001);
    }
    void remoteListCachedOnceFilled()
    {
        QFETCH(QString, path);
        QFETCH(qint64, categoryId);
        // Dropping the leading slash turns the request path into the sample file name, for example
        // "albums_vdl_otg.json".
        const QByteArray sample = sampleRemote(path.mid(1));
        m_host.serve(kCatalogHost, path, TestHost::Answer::json(sample));

        AlbumRepository repository;
        const QList<Album> first = await(repository.getAlbumsByCategoryId(categoryId));
        QVERIFY(!first.isEmpty());
        // The expected list comes from the generic parser plus the same filter, independent of the
        // repository's own parsing.
        QCOMPARE(first, filterAlbumByCategoryId(sampleAlbums(sample), categoryId));

        // A later change of the catalogue host no longer matters this run.
        GlobalCdnConfig::settings().albumJson = m_host.hostPort("cdn.localhost");
        // A fresh repository gets the same list, which shows the cache outlives any one
        // repository.
        AlbumRepository another;
        QCOMPARE(await(another.getAlbumsByCategoryId(categoryId)), first);
        // The count is still 1, so neither the second repository nor the changed host caused a
        // request.
        QCOMPARE(m_host.requests().size(), 1);
        // The cache holds the whole list, unfiltered.
        const QList<Album> &cache = path == kVdlPath ? cachedVdlAlbums() : cachedKesotgAlbums();
        QCOMPARE(cache, sampleAlbums(sample));
    }

    void emptyAnswerLeavesCacheEmpty_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<TestHost::Answer>("answer");
        // Two paths times the six empty answers make twelve rows.
        for (const QString &path : { kVdlPath, kKesotgPath }) {
            for (const auto &[name, answer] : emptyListAnswers())
                QTest::addRow("%s %s", qPrintable(path), name.constData()) << path << answer;
        }
    }
    void emptyAnswerLeavesCacheEmpty()
    {
        QFETCH(QString, path);
        QFETCH(TestHost::Answer, answer);
        m_host.serve(kCatalogHost, path, answer);
        AlbumDataProvider provider;
        // The lambda picks the row's list, so one body covers both fetch methods.
        const auto fetch = [&] {
            return path == kVdlPath ? provider.fetchVdlAlbumsOnline() : provider.fetchKesotgAlbumsOnline();
        };
        // The reference is bound once, and each later check reads the cache's contents as they
        // stand at that moment.
        const QList<Album> &cache = path == kVdlPath ? cachedVdlAlbums() : cachedKesotgAlbums();
        QVERIFY(await(fetch()).isEmpty());
        QVERIFY(cache.isEmpty());
        QVERIFY(await(fetch()).isEmpty());
        // Two requests show the first empty answer was not kept, so the second fetch went back to
        // the host.
        QCOMPARE(m_host.requestsTo(path).size(), 2);
    }

    // A list answer has a cap: at the cap it is read and kept, one byte over
    // it is an error naming the cap and nothing is kept. The real cap leaves
    // room for catalogue files far above the 1 MB of small answers.
    void listAnswerCap_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("testCap"); // a cap as large as the answer, less "over"
        QTest::addColumn<qint64>("over"); // bytes by which the answer passes the cap
        for (const QString &path : { kVdlPath, kKesotgPath }) {
            const QByteArray p = path.toUtf8();
            QTest::addRow("%s at the cap", p.constData()) << path << true << qint64(0);
            QTest::addRow("%s one byte over", p.constData()) << path << true << qint64(1);
        }
        QTest::newRow("over 1 MB, real cap") << kVdlPath << false << qint64(0);
    }
    void listAnswerCap()
    {
        QFETCH(QString, path);
        QFETCH(bool, testCap);
        QFETCH(qint64, over);
        // The first album is small and named "first", and the result checks rely on that name.
        QByteArray list = "[" + albumJson(1, "first", 1000);
        // Long names take the answer for the real cap past 1 MB.
        for (int i = 2; !testCap && list.size() <= (1 << 20); ++i)
            list += "," + albumJson(i, QByteArray(1000, 'n'), 1000);
        list += "]";
        m_host.serve(kCatalogHost, path, TestHost::Answer::json(list));
        // The cap is the answer's size less "over": with an 80-byte list, over 0 gives a cap of 80
        // and the list is read, while over 1 gives 79, which fails with a message naming 79. The
        // real-cap row keeps the 0 set by reset().
        if (testCap)
            remote_list::setMaxAnswerBytesForTesting(list.size() - over);

        AlbumDataProvider provider;
        const auto fetch = [&] {
            return path == kVdlPath ? provider.fetchVdlAlbumsOnline() : provider.fetchKesotgAlbumsOnline();
        };
        const QList<Album> &cache = path == kVdlPath ? cachedVdlAlbums() : cachedKesotgAlbums();
        // Rows with no excess must succeed, and the cache must then hold exactly what the fetch
        // returned.
        if (over <= 0) {
            const QList<Album> albums = await(fetch());
            QCOMPARE(albums.first().name, QStringLiteral("first"));
            QCOMPARE(cache, albums);
            return;
        }
        // Only HttpError is caught here, so any other exception type ends the test with an error.
        try {
            await(fetch());
            QFAIL("an answer over the cap was read");
        } catch (const HttpError &e) {
            const QString expected
                = QStringLiteral("answer larger than the %1 bytes limit").arg(list.size() - over);
            QVERIFY2(QString::fromUtf8(e.what()).contains(expected), e.what());
        }
        QVERIFY(cache.isEmpty());
        // Nothing was kept: with room again, the next fetch asks the host.
        remote_list::setMaxAnswerBytesForTesting(0);
        QCOMPARE(names(await(fetch())), QStringList { "first" });
        QCOMPARE(m_host.requestsTo(path).size(), 2);
    }

    // Each row must fail: an error status, a dropped connection, a non-JSON type even for a valid
    // list, JSON that is not an array, one element that is not an album object, or an id given as
    // 1.0.
    void failedListIsAnErrorAndNotCached_data()
    {
        QTest::addColumn<TestHost::Answer>("answer");
        QTest::newRow("status 500") << TestHost::Answer::json("[]", 500);
        QTest::newRow("status 404") << TestHost::Answer::withStatus(404);
        QTest::newRow("connection dropped") << TestHost::Answer::dropped();
        QTest::newRow("html page") << TestHost::Answer::text("<html><body>[]</body></html>", "text/html");
        QTest::newRow("array as plain text") << TestHost::Answer::text(oneAlbumPerCategory("vdl"));
        QTest::newRow("object") << TestHost::Answer::json(R"({"albums": []})");
        QTest::newRow("text of an empty list") << TestHost::Answer::json(R"("[]")");
        QTest::newRow("zero") << TestHost::Answer::json("0");
        QTest::newRow("false") << TestHost::Answer::json("false");
        QTest::newRow("not json") << TestHost::Answer::json("[{\"id\": 1,");
        QTest::newRow("element not an object")
            << TestHost::Answer::json("[" + albumJson(1, "a", 1000) + ", 7]");
        QTest::newRow("one bad element") << TestHost::Answer::json(
            "[" + albumJson(1, "a", 1000) + R"(, {"id": "2", "name": "b", "songCount": 1}])");
        QTest::newRow("id with fraction")
            << TestHost::Answer::json(R"([{"id": 1.0, "name": "b", "songCount": 1}])");
    }
    void failedListIsAnErrorAndNotCached()
    {
        QFETCH(TestHost::Answer, answer);
        // The failing answer is used once, and every later request gets the good vdl list.
        m_host.serveOnce(kCatalogHost, kVdlPath, answer);
        m_host.serve(kCatalogHost, kVdlPath, TestHost::Answer::json(oneAlbumPerCategory("vdl")));

        AlbumRepository repository;
        // Any std::exception is accepted, since the rows fail in different layers.
        QVERIFY_THROWS_EXCEPTION(std::exception, await(repository.getAlbumsByCategoryId(1000)));
        QVERIFY(cachedVdlAlbums().isEmpty());
        // Nothing was kept: the next request goes to the host again.
        QCOMPARE(names(await(repository.getAlbumsByCategoryId(1000))), QStringList { "vdl 1000" });
        QCOMPARE(m_host.requestsTo(kVdlPath).size(), 2);
    }

    void categoryFilterAndOrder()
    {
        // Albums 4 and 5, each with sort 0 and a hidden key, and album 6 in category 1002 are all
        // absent from the expected result below.
        const QByteArray list = "[" + albumJson(1, "three", 1001, R"(,"sort":3)") + ","
            + albumJson(2, "no sort A", 1001) + "," + albumJson(3, "one", 1001, R"(,"sort":1)") + ","
            + albumJson(4, "hidden false", 1001, R"(,"sort":0,"hidden":false)") + ","
            + albumJson(5, "hidden true", 1001, R"(,"sort":0,"hidden":true)") + ","
            + albumJson(6, "other category", 1002, R"(,"sort":0)") + "," + albumJson(7, "no sort B", 1001)
            + "," + albumJson(8, "two", 1001, R"(,"sort":2)") + ","
            + albumJson(9, "two again", 1001, R"(,"sort":2)") + "]";
        m_host.serve(kCatalogHost, kVdlPath, TestHost::Answer::json(list));

        AlbumRepository repository;
        // Sorted albums come first by ascending sort, with ties ("two", "two again") in file
        // order; albums without sort follow in file order.
        QCOMPARE(names(await(repository.getAlbumsByCategoryId(1001))),
            (QStringList { "one", "two", "two again", "three", "no sort A", "no sort B" }));
        // The cache itself keeps file order.
        QCOMPARE(cachedVdlAlbums().first().name, QStringLiteral("three"));
    }

    // Each row gives the edition's asset and the id of its first album.
    void bibleEditionLists_data()
    {
        QTest::addColumn<QString>("edition");
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint64>("firstId");
        QTest::newRow("ESV") << "esv"
                             << "bible_esv_albums.json" << qint64(6001);
        QTest::newRow("Verdell") << "vdl"
                                 << "bible_verdell_albums.json" << qint64(5001);
        QTest::newRow("dramatised") << "xiju"
                                    << "bible_xiju_albums.json" << qint64(8001);
    }
    void bibleEditionLists()
    {
        QFETCH(QString, edition);
        QFETCH(QString, file);
        QFETCH(qint64, firstId);
        AlbumRepository repository;
        // These two lambdas pick the row's edition, so one body tests all three lists and lookups.
        auto all = [&] {
            return edition == "esv" ? repository.getBibleEsvAlbums()
                : edition == "vdl"  ? repository.getBibleVdlAlbums()
                                    : repository.getBibleXijuAlbums();
        };
        auto byId = [&](qint64 id) {
            return edition == "esv" ? repository.getBibleEsvAlbumById(id)
                : edition == "vdl"  ? repository.getBibleVdlAlbumById(id)
                                    : repository.getBibleXijuAlbumById(id);
        };
        // The whole asset in file order, hidden albums included.
        const QList<Album> albums = await(all());
        // The expected list is the shipped asset parsed on its own.
        QCOMPARE(albums, parseAlbum(asset(file)));
        QCOMPARE(albums.size(), 66);
        // An id one above the first finds the second album, for example 6002 for ESV.
        QCOMPARE(await(byId(firstId + 1)), albums.at(1));
        // An id far outside the list is an error, not an empty result.
        QVERIFY_THROWS_EXCEPTION(FilterError, await(byId(firstId + 1000)));
        // Bible lists come only from assets, so no request reaches the host.
        QVERIFY(m_host.requests().isEmpty());
    }

    void esvListKeepsHiddenAlbums()
    {
        AlbumRepository repository;
        const QList<Album> albums = await(repository.getBibleEsvAlbums());
        // has_value() is true whenever the hidden key was present, whatever its value, so this
        // proves those albums were kept.
        QVERIFY(
            std::any_of(albums.begin(), albums.end(), [](const Album &a) { return a.hidden.has_value(); }));
    }

    void albumCategories()
    {
        // The whole category asset is parsed independently to serve as the reference.
        const QList<AlbumCategory> all = parseAlbumCategory(asset("albumCategory.json"));
        AlbumCategoryRepository repository;
        // Asset order, whatever the order of the ids; unknown ids add nothing.
        const QList<AlbumCategory> some
            = await(repository.getAlbumCategoriesByCategoryIds({ 506, 401, 123456 }));
        QCOMPARE(some.size(), 2);
        QCOMPARE(some.at(0).id, 401);
        QCOMPARE(some.at(1).id, 506);
        // An empty id list gives an empty result rather than an error.
        QVERIFY(await(repository.getAlbumCategoriesByCategoryIds({})).isEmpty());

        const AlbumCategory esv = await(repository.getAlbumCategoriesById(506));
        QCOMPARE(
            esv, *std::find_if(all.begin(), all.end(), [](const AlbumCategory &c) { return c.id == 506; }));
        // A single lookup of an unknown id throws, while the list lookup above just leaves the id
        // out.
        QVERIFY_THROWS_EXCEPTION(FilterError, await(repository.getAlbumCategoriesById(123456)));
    }

    // Element indexes in the messages count from zero, so "element 1" is the second element, "b".
    void assetParseErrors_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("object root") << QByteArray(R"({"id": 1})") << "expected an array";
        QTest::newRow("not json") << QByteArray("[{") << "not valid JSON";
        QTest::newRow("empty text") << QByteArray() << "not valid JSON";
        QTest::newRow("element 1 not an object") << "[" + albumJson(1, "a", 1) + R"(, "b"])"
                                                 << "element 1: expected object";
        QTest::newRow("element 0 without songCount")
            << QByteArray(R"([{"id": 1, "name": "a"}])") << "element 0: key \"songCount\"";
    }
    // Only JsonFormatError is caught, so a different exception type fails the test.
    void assetParseErrors()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        try {
            parseAlbum(text);
            QFAIL("parse accepted a broken list");
        } catch (const JsonFormatError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
    }

private:
    // The generic parser with no filter stands for the whole list as the cache should hold it.
    static QList<Album> sampleAlbums(const QByteArray &text) { return json::parseList<Album>(text); }
};

// The suite runs under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAlbumSources)
#include "tst_album_sources.moc"
