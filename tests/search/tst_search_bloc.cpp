// The search processor on the real repository and client against the HTTPS
// test host: the states of one search for each kind of answer, searches
// made while results are shown, the quiet period before a text is
// searched, a processor closed before or during a search, and the
// conversion of search entries into catalogue records.
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>

#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "models/album.h"
#include "models/artist.h"
#include "search/bloc/search_bloc.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using Answer = TestHost::Answer;
using Json = nlohmann::json;
using Text = std::optional<QString>;
using Id = std::optional<qint64>;

namespace {

// Host name and path under which the test host serves and records search requests; searches() and
// serve() key on this pair, so both must match the path the client calls.
const QString kSearchHost = QStringLiteral("search.localhost");
const QString kSearchPath = QStringLiteral("/api/app/song/filter-artist-album-song");

// Gives each status the name used in the expected lists of the data functions; a value outside the
// four cases gives an empty string.
QString statusName(SearchStatus status)
{
    switch (status) {
    case SearchStatus::initial:
        return QStringLiteral("initial");
    case SearchStatus::loading:
        return QStringLiteral("loading");
    case SearchStatus::success:
        return QStringLiteral("success");
    case SearchStatus::failure:
        return QStringLiteral("failure");
    }
    return QString();
}

// Every state the processor announces, by status, plus the last one whole.
class Statuses
{
public:
    // Each announced state appends its status name and replaces last, so names holds the states in
    // the order they arrived after construction, and last is a copy of the newest one.
    explicit Statuses(SearchBloc &bloc)
    {
        bloc.listen(&m_context, [this](const SearchState &s) {
            names << statusName(s.status);
            last = s;
        });
    }
    // Compared whole against the expected list, so one extra or missing announcement fails a test.
    QStringList names;
    // Stays default-constructed until the first announcement.
    SearchState last;

private:
    // Passed to listen as the listener's context object; it is never used for anything else.
    QObject m_context;
};

// Builds a body with one album, id 1 and songCount 2, that searchWithAlbum(name) describes, so a
// decoded answer can be compared field by field; toStdString hands nlohmann the name as UTF-8.
QByteArray answerWithAlbum(const QString &name)
{
    const Json body { { "albums",
        Json::array({ { { "id", 1 }, { "name", name.toStdString() }, { "songCount", 2 } } }) } };
    return QByteArray::fromStdString(body.dump());
}

// The service declares its character set; without it the client reads
// ISO-8859-1, as HTTP says.
TestHost::Answer utf8Json(const QByteArray &body)
{
    // Only the content type changes; the status and body stay those of Answer::json.
    TestHost::Answer a = TestHost::Answer::json(body);
    a.contentType = "application/json; charset=utf-8";
    return a;
}

// The decoded form expected for answerWithAlbum(name): the same id 1 and songCount 2, with every
// other field left at its default.
kesapp_api::Search searchWithAlbum(const QString &name)
{
    kesapp_api::Album album;
    album.id = 1;
    album.name = name;
    album.songCount = 2;
    kesapp_api::Search search;
    search.albums = { album };
    return search;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the answer type and the two optional
// types.
Q_DECLARE_METATYPE(TestHost::Answer)
Q_DECLARE_METATYPE(Text)
Q_DECLARE_METATYPE(Id)

class TestSearchBloc : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // The network manager the client sends through; it lives as long as the test object.
    QNetworkAccessManager m_http;
    // Built once in initTestCase and shared by every processor; each test still makes its own
    // processor.
    std::shared_ptr<kesapp_repository::KesappRepository> m_repository;

    // A fresh processor per test; it is held by shared_ptr so closedProcessorStaysQuiet can watch
    // its lifetime through a weak_ptr.
    std::shared_ptr<SearchBloc> makeBloc() { return std::make_shared<SearchBloc>(m_repository); }
    // Counts the requests the host recorded at the search path since init last cleared them.
    int searches() const { return int(m_host.requestsTo(kSearchHost, kSearchPath).size()); }
    // Sets the answer the host gives to requests at the search path.
    void serve(const Answer &answer) { m_host.serve(kSearchHost, kSearchPath, answer); }

private Q_SLOTS:
    void initTestCase()
    {
        // If the host cannot start, every test in the case is skipped.
        QVERIFY(m_host.start());
        // The client is aimed at the host:port the test host gives for the search host name.
        m_repository = std::make_shared<kesapp_repository::KesappRepository>(
            std::make_shared<kesapp_api::KesappApiClient>(&m_http, m_host.hostPort(kSearchHost)));
    }
    void init()
    {
        // Clearing both answers and recorded requests before each test keeps counts and answers
        // from leaking between rows.
        m_host.clearAnswers();
        m_host.clearRequests();
    }

    // One text, one answer: the states it passes through.
    void oneSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("states");

        // A search from the initial state passes through loading before its outcome.
        const QStringList done { "loading", "success" };
        const QStringList failed { "loading", "failure" };
        // Both the searched text and the answered album name are non-ASCII, so the charset
        // utf8Json declares is needed to read the name back.
        QTest::newRow("results") << "赞美" << utf8Json(answerWithAlbum("诗歌")) << done;
        // Two spaces are not empty, so they are sent unchanged, and an empty object is still a
        // success.
        QTest::newRow("spaces are searched as they are") << "  " << Answer::json("{}") << done;
        QTest::newRow("status 500") << "a" << Answer::json("{}", 500) << failed;
        QTest::newRow("dropped connection") << "a" << Answer::dropped() << failed;
        QTest::newRow("not JSON") << "a" << Answer::text("<html>busy</html>", "text/html") << failed;
        // A number where a list is expected fails deserialisation, which the processor reports as
        // failure.
        QTest::newRow("JSON of another form") << "a" << Answer::json("{\"albums\": 3}") << failed;
        // An empty text sends no request and announces initial once.
        QTest::newRow("empty text is not searched") << "" << Answer::json("{}") << QStringList { "initial" };
    }
    void oneSearch()
    {
        QFETCH(QString, text);
        QFETCH(Answer, answer);
        QFETCH(QStringList, states);
        serve(answer);

        // The first comparison checks that a new processor starts in the default state before any
        // event.
        auto bloc = makeBloc();
        QCOMPARE(bloc->state(), SearchState {});
        // The listener is attached before the event is added, so the loading state is captured.
        Statuses statuses(*bloc);
        bloc->add(SearchTermChanged { text });
        // QTRY_COMPARE keeps processing events and retries until the lists match or its timeout
        // passes, which covers the quiet period and the answer.
        QTRY_COMPARE(statuses.names, states);
        // One request for any non-empty text, none for an empty one.
        QCOMPARE(searches(), text.isEmpty() ? 0 : 1);
        if (statuses.last.status == SearchStatus::success) {
            // Every success carries a result, even the empty one from an answer of {}.
            QVERIFY(statuses.last.result);
            // Only this row's answer holds a known album to compare.
            if (text == QStringLiteral("赞美"))
                QCOMPARE(*statuses.last.result, searchWithAlbum(QStringLiteral("诗歌")));
        } else {
            // Only a success carries a result.
            QVERIFY(!statuses.last.result);
        }
        // The processor's current state must equal the last one it announced.
        QCOMPARE(bloc->state(), statuses.last);
    }

    // With results shown, the next search goes straight to its outcome;
    // an empty text goes back to initial whatever was shown.
    void searchFromResults_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QStringList>("states");

        // From success, a new search announces only its outcome, with no second loading in
        // between.
        QTest::newRow("new results") << "ab" << utf8Json(answerWithAlbum("二"))
                                     << QStringList { "loading", "success", "success" };
        QTest::newRow("failure") << "ab" << Answer::withStatus(502)
                                 << QStringList { "loading", "success", "failure" };
        QTest::newRow("cleared") << "" << Answer::json("{}")
                                 << QStringList { "loading", "success", "initial" };
    }
    void searchFromResults()
    {
        QFETCH(QString, next);
        QFETCH(Answer, answer);
        QFETCH(QStringList, states);
        // The first search is answered with results so the processor is showing them before the
        // next edit.
        serve(utf8Json(answerWithAlbum("一")));

        auto bloc = makeBloc();
        Statuses statuses(*bloc);
        bloc->add(SearchTermChanged { QStringLiteral("a") });
        // Waits for loading and success of the first search; only then is the answer changed for
        // the second search.
        QTRY_COMPARE(int(statuses.names.size()), 2);
        serve(answer);
        bloc->add(SearchTermChanged { next });
        QTRY_COMPARE(statuses.names, states);
    }

    // The text is searched no sooner than the quiet period after the last
    // edit, and only the last text of a burst of edits.
    void quietPeriodBeforeSearching()
    {
        // Hooks the host's request signal so the time since the last edit is taken as each request
        // arrives.
        serve(Answer::json("{}"));
        auto bloc = makeBloc();
        Statuses statuses(*bloc);
        // Restarted after every edit, so it measures from the last edit only.
        QElapsedTimer sinceLastEdit;
        qint64 searchedAfter = -1;
        const QMetaObject::Connection arrival = connect(&m_host, &TestHost::requestReceived, this,
            [&](const TestHost::Request &) { searchedAfter = sinceLastEdit.elapsed(); });

        // Three edits 100 ms apart; the expected single request for "abc" holds only if the quiet
        // period is longer than 100 ms.
        for (const char *text : { "a", "ab", "abc" }) {
            bloc->add(SearchTermChanged { QString::fromLatin1(text) });
            sinceLastEdit.start();
            // qWait keeps the event loop running, so timers and replies are still handled between
            // edits.
            QTest::qWait(100);
        }
        QTRY_COMPARE(statuses.names, (QStringList { "loading", "success" }));
        // The lambda captures locals by reference, so it is disconnected before they go out of
        // scope.
        disconnect(arrival);
        // The arrival time must be at least the quiet period; on failure the measured value is
        // printed.
        QVERIFY2(
            searchedAfter >= SearchBloc::debounceTime.count(), qPrintable(QString::number(searchedAfter)));
        const auto requests = m_host.requestsTo(kSearchHost, kSearchPath);
        QCOMPARE(requests.size(), 1);
        // Only the last text of the burst reaches the host.
        QCOMPARE(requests[0].query, QStringLiteral("filter=abc"));
    }

    // A closed processor sends no search that has not started and announces
    // nothing when an answer comes back after it was closed.
    void closedProcessorStaysQuiet_data()
    {
        QTest::addColumn<bool>("waitForRequest");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("states");
        // Closed before the quiet period ends: no request and no state at all, not even loading.
        QTest::newRow("closed in the quiet period") << false << 0 << QStringList {};
        // Closed after the request went out: loading was announced, but the late answer adds
        // nothing.
        QTest::newRow("closed while the answer is out") << true << 1 << QStringList { "loading" };
    }
    void closedProcessorStaysQuiet()
    {
        QFETCH(bool, waitForRequest);
        QFETCH(int, requests);
        QFETCH(QStringList, states);
        // The 400 ms delay keeps the answer out long enough for close to fall while it is pending.
        Answer slow = utf8Json(answerWithAlbum("迟"));
        slow.delay = 400ms;
        serve(slow);

        auto bloc = makeBloc();
        // Observes the processor's lifetime without keeping it alive.
        std::weak_ptr<SearchBloc> weak = bloc;
        Statuses statuses(*bloc);
        bloc->add(SearchTermChanged { QStringLiteral("a") });
        // Only the second row waits until the request is recorded, so its close happens while the
        // answer is pending.
        if (waitForRequest)
            QTRY_COMPARE(searches(), 1);
        // The edit added after close must not start a search either.
        bloc->close();
        bloc->add(SearchTermChanged { QStringLiteral("b") });
        // Past the quiet period and the answer's delay.
        QTest::qWait(900);
        // Zero requests or one, by row; the text "b" is never sent.
        QCOMPARE(searches(), requests);
        QCOMPARE(statuses.names, states);
        // A search that was out held the processor only until its answer.
        bloc.reset();
        // Once the last shared_ptr is gone, the pending search no longer keeps the processor
        // alive.
        QVERIFY(weak.expired());
    }

    void albumFromApiModel_data()
    {
        QTest::addColumn<Text>("shortName");
        QTest::addColumn<Id>("artistId");
        QTest::addColumn<Text>("artistName");
        QTest::newRow("every optional field") << Text("sm") << Id(7) << Text("讲员");
        // Every optional field absent checks that fromApiModel keeps them absent rather than
        // filling defaults.
        QTest::newRow("optional fields absent") << Text() << Id() << Text();
    }
    void albumFromApiModel()
    {
        QFETCH(Text, shortName);
        QFETCH(Id, artistId);
        QFETCH(Text, artistName);
        // Positional initialisation follows the field order of kesapp_api::Album: id, name,
        // shortName, artistId, artistName, songCount.
        const kesapp_api::Album entry { 12, QStringLiteral("福音"), shortName, artistId, artistName, 30 };

        const Album album = Album::fromApiModel(entry);
        Album expected;
        expected.id = 12;
        expected.name = QStringLiteral("福音");
        expected.shortName = shortName;
        expected.artistId = artistId;
        expected.artistName = artistName;
        expected.songCount = 30;
        // Category, order and hidden flag stay absent.
        QCOMPARE(album, expected);
        // Beyond the equality check, the three catalogue-only fields must stay empty.
        QVERIFY(!album.albumCategoryId && !album.sort && !album.hidden);
    }

    void artistFromApiModel_data()
    {
        QTest::addColumn<Text>("onWord");
        QTest::addColumn<Text>("cbox");
        QTest::addColumn<QString>("oneword");
        QTest::newRow("description and box") << Text("每日灵粮") << Text("box1") << "每日灵粮";
        // oneword is a plain QString, so an absent onWord becomes an empty string rather than an
        // absent value.
        QTest::newRow("no description: empty text") << Text() << Text() << "";
    }
    void artistFromApiModel()
    {
        QFETCH(Text, onWord);
        QFETCH(Text, cbox);
        QFETCH(QString, oneword);
        // Positional fields: id, name, onWord, artMedium, shortName, cbox.
        const kesapp_api::Artist entry { 5, QStringLiteral("晨光"), onWord, QStringLiteral("m.png"),
            QStringLiteral("cg"), cbox };

        const Artist artist = Artist::fromApiModel(entry);
        Artist expected;
        expected.id = 5;
        // sort is expected as 0, not absent, unlike the fields checked after the comparison.
        expected.sort = 0;
        expected.name = QStringLiteral("晨光");
        expected.oneword = oneword;
        expected.shortName = QStringLiteral("cg");
        expected.artMedium = QStringLiteral("m.png");
        expected.cbox = cbox;
        QCOMPARE(artist, expected);
        QVERIFY(!artist.artistCategoryId && !artist.hidden && !artist.past);
    }
};

// Runs with a QCoreApplication, whose event loop the network replies and timers need.
QTEST_GUILESS_MAIN(TestSearchBloc)
#include "tst_search_bloc.moc"
