// The search client and repository against the real HTTPS test host: what
// goes on the wire, which answers give a result, and which error each kind
// of bad answer ends in.
#include <QtTest>

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

#include "config/deployment.h"
#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_repository/kesapp_repository.h"
#include "support/await.h"
#include "support/test_host.h"

using namespace std::chrono_literals;
using kesapp_api::Album;
using kesapp_api::Artist;
using kesapp_api::Search;

// Lets the expected Search travel as a QTest data column.
Q_DECLARE_METATYPE(kesapp_api::Search)

namespace {

// Host name and path under which the test host serves and records the search requests of this
// file.
const QString searchHost = QStringLiteral("search.localhost");
const QString searchPath = QStringLiteral("/api/app/song/filter-artist-album-song");

// The real client; it only notes each address exactly as it is handed to
// the network stack.
class RecordingManager : public QNetworkAccessManager
{
public:
    // One entry per request, in the order they are created, taken as QUrl::toEncoded gives it.
    QList<QByteArray> encodedUrls;

protected:
    // Every request through this manager passes here; the address is recorded, and the request is
    // handed on unchanged to the base class.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        encodedUrls.append(request.url().toEncoded());
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

// Which of the four exception families a bad answer ends in; badAnswersRaiseTheirError maps caught
// exceptions onto these.
enum class Failure { Http, Status, Decode, Deserialize };

// Sets only the required fields, so the optional ones stay absent as they should after decoding an
// answer that lacks them.
Album album(qint64 id, const QString &name, qint64 songCount)
{
    Album a;
    a.id = id;
    a.name = name;
    a.songCount = songCount;
    return a;
}

// Sets only the fields the test rows use; onWord and cbox stay absent unless a row sets them.
Artist artist(qint64 id, const QString &name, const QString &artMedium, const QString &shortName)
{
    Artist a;
    a.id = id;
    a.name = name;
    a.artMedium = artMedium;
    a.shortName = shortName;
    return a;
}

// A song entry that deserialises; the broken variants are made by text replacement, so the
// replaced substrings must stay spelled exactly as here.
const QByteArray validSong = R"({"id": 7, "time": "2020-01-01", "path": "/a/b.mp3", "artistName": "A",
    "albumName": "B", "title": "T", "artistShortName": "a", "artistId": 3, "size": "1.2M",
    "duration": 300, "hasArtistPdf": false, "hasArtistHtml": true, "hasAlbumPdf": false,
    "hasAlbumHtml": false})";

// An answer with one album of the given JSON (or valid ones).
QByteArray withAlbum(const QByteArray &albumJson)
{
    // Wraps the given text as the only entry of "albums" without checking it, so broken entries
    // reach the client as written.
    return R"({"albums": [)" + albumJson + "]}";
}
// Same as withAlbum for "artists".
QByteArray withArtist(const QByteArray &artistJson)
{
    return R"({"artists": [)" + artistJson + "]}";
}

} // namespace

class TestSearchClient : public QObject
{
    Q_OBJECT
    TestHost m_host;
    // The recording manager, so termIsSentAsFormEncodedQuery can see each address as the client
    // built it.
    RecordingManager m_http;
    // Shared so the repository and the tests call the very same client.
    std::shared_ptr<kesapp_api::KesappApiClient> m_client;
    std::unique_ptr<kesapp_repository::KesappRepository> m_repository;

    // The given status and content type go out as they are; an empty content type sends none.
    void serve(int status, const QByteArray &contentType, const QByteArray &body)
    {
        m_host.serve(searchHost, searchPath, TestHost::Answer::text(body, contentType, status));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        // Aimed at the host:port the test host gives for the search host name.
        m_client = std::make_shared<kesapp_api::KesappApiClient>(&m_http, m_host.hostPort(searchHost));
        m_repository = std::make_unique<kesapp_repository::KesappRepository>(m_client);
    }
    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
        // Cleared with the host's records so each test sees only its own addresses.
        m_http.encodedUrls.clear();
    }

    void builtInHostIsTheDeploymentsSearchHost()
    {
        // Both the static built-in host and a client built without one must equal the deployment's
        // "search-host" value.
        QCOMPARE(kesapp_api::KesappApiClient::builtInHost(), Deployment::value("search-host"));
        const kesapp_api::KesappApiClient client(&m_http);
        QCOMPARE(client.host(), Deployment::value("search-host"));
    }

    void termIsSentAsFormEncodedQuery_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("query");
        // Form encoding: a space becomes "+" rather than "%20", and "&" is escaped so it cannot
        // split the query.
        QTest::newRow("space and ampersand") << QStringLiteral("a b&c") << QByteArray("filter=a+b%26c");
        // Each UTF-8 byte of the text is percent-encoded in upper-case hex.
        QTest::newRow("Chinese as UTF-8")
            << QStringLiteral("赞美") << QByteArray("filter=%E8%B5%9E%E7%BE%8E");
        // A character outside the basic plane is two UTF-16 units but one four-byte UTF-8
        // sequence, giving four escapes.
        QTest::newRow("outside the basic plane") << QStringLiteral("🎵") << QByteArray("filter=%F0%9F%8E%B5");
        // Unreserved characters pass through unescaped.
        QTest::newRow("unreserved kept") << QStringLiteral("AZaz09-._~") << QByteArray("filter=AZaz09-._~");
        // "+" and "%" are escaped too, so a literal plus or percent in the text is not read back
        // as a space or an escape.
        QTest::newRow("query delimiters encoded")
            << QStringLiteral("+=&/?#%") << QByteArray("filter=%2B%3D%26%2F%3F%23%25");
        QTest::newRow("quotes, brackets, newline")
            << QStringLiteral("\"'<>[]\n") << QByteArray("filter=%22%27%3C%3E%5B%5D%0A");
        // Two spaces give "++"; the client does not trim them.
        QTest::newRow("spaces only") << QStringLiteral("  ") << QByteArray("filter=++");
        // A null text still sends the filter key with an empty value.
        QTest::newRow("empty") << QString() << QByteArray("filter=");
    }
    void termIsSentAsFormEncodedQuery()
    {
        QFETCH(QString, term);
        QFETCH(QByteArray, query);
        serve(200, "application/json", "{}");
        // An answer of {} decodes to a default Search.
        QCOMPARE(await(m_client->search(term)), Search {});

        // As handed to the network stack: nothing re-encoded or decoded.
        QCOMPARE(m_http.encodedUrls.size(), 1);
        // The whole address: scheme, host:port, path, "?", then the query, byte for byte.
        QCOMPARE(m_http.encodedUrls[0],
            "https://" + m_host.hostPort(searchHost).toUtf8() + searchPath.toUtf8() + "?" + query);
        // As it arrived.
        const auto requests = m_host.requestsTo(searchHost, searchPath);
        // The host recorded exactly one GET with this query and no body.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].method, QByteArray("GET"));
        QCOMPARE(requests[0].query.toUtf8(), query);
        QVERIFY(requests[0].body.isEmpty());
    }

    void answersGiveResults_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Search>("expected");

        QTest::newRow("empty object") << QByteArray("application/json") << QByteArray("{}") << Search {};
        // null and an empty list both decode as an empty list.
        QTest::newRow("null and empty lists")
            << QByteArray("application/json") << QByteArray(R"({"albums": null, "artists": []})")
            << Search {};
        QTest::newRow("null song lists") << QByteArray("application/json")
                                         << QByteArray(R"({"songs": null, "albumSongs": []})") << Search {};

        {
            Search s;
            Album full = album(12, QStringLiteral("Psalms"), 150);
            full.shortName = QStringLiteral("ps");
            full.artistId = 4;
            full.artistName = QStringLiteral("Reader");
            // A negative id, an empty name and a songCount of 0 are all accepted as they are.
            s.albums = { full, album(-3, QString(), 0) };
            Artist a = artist(4, QStringLiteral("Morning"), QStringLiteral("m.png"), QStringLiteral("mn"));
            a.onWord = QStringLiteral("daily");
            a.cbox = QStringLiteral("box");
            s.artists = { a, artist(9, QStringLiteral("Evening"), QString(), QStringLiteral("ev")) };
            // Keys outside the expected fields (total, oneWord, description, img, pdf, extra,
            // artistCategoryId, stoped, past) still appear, and the lists must come back in the
            // order given.
            const QByteArray body = R"({"total": 3, "albums": [
                       {"id": 12, "name": "Psalms", "oneWord": "w", "description": "d", "shortName": "ps",
                        "artistId": 4, "artistName": "Reader", "img": "p.png", "songCount": 150, "pdf": "p.pdf",
                        "extra": {"x": [1.5]}},
                       {"id": -3, "name": "", "songCount": 0}],
                     "songs": [)"
                + validSong + R"(],
                     "albumSongs": [)"
                + validSong + "," + validSong + R"(],
                     "artists": [
                       {"id": 4, "name": "Morning", "onWord": "daily", "artMedium": "m.png",
                        "artistCategoryId": 2, "shortName": "mn", "cbox": "box", "stoped": false, "past": true},
                       {"id": 9, "name": "Evening", "artMedium": "", "artistCategoryId": 2, "shortName": "ev"}]})";
            QTest::newRow("full answer, in order, unknown keys ignored")
                << QByteArray("application/json") << body << s;
        }
        {
            Search s;
            s.albums = { album(1, QStringLiteral("A"), 2) };
            s.artists = { artist(2, QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("b")) };
            // An optional key present with null decodes as absent, the same as a key left out.
            QTest::newRow("optional keys null stay absent")
                << QByteArray("application/json")
                << QByteArray(R"({"albums": [{"id": 1, "name": "A", "oneWord": null, "description": null,
                       "shortName": null, "artistId": null, "artistName": null, "img": null, "songCount": 2,
                       "pdf": null}],
                     "artists": [{"id": 2, "name": "B", "onWord": null, "artMedium": "b",
                       "artistCategoryId": 1, "shortName": "b", "cbox": null, "stoped": null, "past": null}]})")
                << s;
        }
        {
            Search s;
            s.albums = { album(1, QStringLiteral("赞美诗"), 2) };
            QTest::newRow("UTF-8 declared")
                << QByteArray("application/json; charset=utf-8")
                << withAlbum(QStringLiteral(R"({"id": 1, "name": "赞美诗", "songCount": 2})").toUtf8()) << s;
            // The charset parameter is found when it is not first, when its name is upper case and
            // when its value is quoted.
            QTest::newRow("charset quoted, upper case, second parameter")
                << QByteArray(R"(application/json; q=1;CHARSET="UTF-8")")
                << withAlbum(QStringLiteral(R"({"id": 1, "name": "赞美诗", "songCount": 2})").toUtf8()) << s;
            // The raw bytes of the QString's UTF-16 storage, two bytes per code unit.
            const QString utf16Body
                = QStringLiteral(R"({"albums": [{"id": 1, "name": "赞美诗", "songCount": 2}]})");
            QTest::newRow("UTF-16LE declared")
                << QByteArray("application/json; charset=utf-16le")
                << QByteArray(reinterpret_cast<const char *>(utf16Body.utf16()), utf16Body.size() * 2) << s;
        }
        {
            Search s;
            s.albums = { album(1, QStringLiteral("中"), 2) };
            // The name bytes must decode under the declared charset to the character in the
            // expected album.
            QTest::newRow("GBK declared")
                << QByteArray("application/json; charset=gbk")
                << withAlbum("{\"id\": 1, \"name\": \"\xD6\xD0\", \"songCount\": 2}") << s;
        }
        {
            Search s;
            s.albums = { album(1, QStringLiteral("Café"), 2) };
            // A single byte per character under the declared ISO-8859-1.
            QTest::newRow("ISO-8859-1 declared")
                << QByteArray("application/json; charset=iso-8859-1")
                << withAlbum("{\"id\": 1, \"name\": \"Caf\xE9\", \"songCount\": 2}") << s;
        }
        {
            // Without a charset the bytes are ISO-8859-1: UTF-8 "é" reads as "Ã©".
            Search s;
            // The two bytes of the UTF-8 sequence, read one byte per character.
            s.albums = { album(1, QStringLiteral("CafÃ©"), 2) };
            const QByteArray body = withAlbum("{\"id\": 1, \"name\": \"Caf\xC3\xA9\", \"songCount\": 2}");
            QTest::newRow("no charset") << QByteArray("application/json") << body << s;
            // An unknown charset falls back the same way as a missing one.
            QTest::newRow("unknown charset")
                << QByteArray("application/json; charset=x-no-such") << body << s;
            // "locale" is not taken as this machine's encoding; the ISO-8859-1 fallback still
            // applies.
            QTest::newRow("this machine's charset is not the sender's")
                << QByteArray("application/json; charset=locale") << body << s;
            // With no Content-Type header at all, ISO-8859-1 applies as well.
            QTest::newRow("no content type") << QByteArray() << body << s;
        }
    }
    void answersGiveResults()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(Search, expected);
        // Both the client and the repository above it must give the same result for the same
        // answer.
        serve(200, contentType, body);
        QCOMPARE(await(m_client->search(QStringLiteral("x"))), expected);
        QCOMPARE(await(m_repository->search(QStringLiteral("x"))), expected);
    }

    void badAnswersRaiseTheirError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("drop");
        QTest::addColumn<Failure>("failure");
        // Part of the message: the check that failed.
        QTest::addColumn<QString>("detail");

        const QByteArray json = "application/json";
        // Every row added by this helper is a served answer, not a dropped one; an empty detail
        // matches any message.
        auto row = [&](const char *name, int status, const QByteArray &type, const QByteArray &body,
                       Failure failure, const QString &detail = QString()) {
            QTest::newRow(name) << status << type << body << false << failure << detail;
        };

        QTest::newRow("dropped connection")
            << 200 << json << QByteArray() << true << Failure::Http << QString();

        // The body of a failed status is never read.
        row("404 with JSON", 404, json, "{}", Failure::Status, QStringLiteral("status 404"));
        // The HTML body is never read; the status alone decides the error.
        row("500 with HTML", 500, "text/html", "<html><body>oops</body></html>", Failure::Status,
            QStringLiteral("status 500"));
        // A 201 carrying valid JSON is still a status failure, and so is the 204 below.
        row("201 with a result", 201, json, "{}", Failure::Status, QStringLiteral("status 201"));
        row("204 without body", 204, QByteArray(), QByteArray(), Failure::Status,
            QStringLiteral("status 204"));

        // A 200 with an HTML page fails at decoding, not on its status.
        row("HTML page with 200", 200, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><body>Service unavailable</body></html>", Failure::Decode,
            QStringLiteral("not JSON"));
        // An empty 200 body is not JSON.
        row("empty body", 200, json, QByteArray(), Failure::Decode, QStringLiteral("not JSON"));
        row("cut-off JSON", 200, json, R"({"albums": [{"id": 1)", Failure::Decode,
            QStringLiteral("not JSON"));
        row("invalid UTF-8 declared utf-8", 200, "application/json; charset=utf-8",
            "{\"albums\": [{\"id\": 1, \"name\": \"\xE4\xB8\", \"songCount\": 2}]}", Failure::Decode,
            QStringLiteral("not valid UTF-8"));
        row("UTF-8 cut off at the end", 200, "application/json; charset=utf-8", "{}\xE4", Failure::Decode,
            QStringLiteral("not valid UTF-8"));
        // Only "not valid" is fixed here, so the message wording for this charset is left open.
        row("high byte declared us-ascii", 200, "application/json; charset=us-ascii", "{\"a\": \"\xE9\"}",
            Failure::Decode, QStringLiteral("not valid"));
        // Five bytes cannot be whole two-byte UTF-16 units, since 5 is odd.
        row("odd byte count declared utf-16le", 200, "application/json; charset=utf-16le",
            QByteArray("{\0}\0 ", 5), Failure::Decode, QStringLiteral("not valid UTF-16"));
        row("lone surrogate declared utf-16le", 200, "application/json; charset=utf-16le",
            QByteArray("{\0}\0\x00\xD8", 6), Failure::Decode, QStringLiteral("not valid UTF-16"));

        const Failure bad = Failure::Deserialize;
        // Deserialisation messages name where the check failed (list, entry index and key) and
        // what type was found.
        row("body an array", 200, json, "[]", bad, QStringLiteral("expected object, got array"));
        row("body a string", 200, json, R"("albums")", bad, QStringLiteral("expected object, got string"));
        row("body null", 200, json, "null", bad, QStringLiteral("expected object, got null"));
        row("albums an object", 200, json, R"({"albums": {}})", bad,
            QStringLiteral(R"(key "albums": expected array, got object)"));
        row("album entry a number", 200, json, R"({"albums": [1]})", bad,
            QStringLiteral("albums[0]: expected object, got integer"));
        row("id as text", 200, json, withAlbum(R"({"id": "3", "name": "A", "songCount": 1})"), bad,
            QStringLiteral(R"(albums[0]: key "id": expected integer, got string)"));
        // 3.0 has an integral value but is rejected, because integers may not be written with a
        // fraction.
        row("id with fraction", 200, json, withAlbum(R"({"id": 3.0, "name": "A", "songCount": 1})"), bad,
            QStringLiteral(R"(key "id": expected integer, got number with fraction or exponent)"));
        // The same rule holds for an exponent.
        row("id with exponent", 200, json, withAlbum(R"({"id": 3e0, "name": "A", "songCount": 1})"), bad,
            QStringLiteral(R"(key "id": expected integer, got number with fraction or exponent)"));
        // 9223372036854775808 is 2^63, one more than the largest qint64, 2^63 − 1.
        row("id beyond 64 bits", 200, json,
            withAlbum(R"({"id": 9223372036854775808, "name": "A", "songCount": 1})"), bad,
            QStringLiteral(R"(key "id": expected integer, got integer out of range)"));
        // A missing key and a key set to null give different messages.
        row("songCount missing", 200, json, withAlbum(R"({"id": 3, "name": "A"})"), bad,
            QStringLiteral(R"(key "songCount": missing)"));
        row("required name null", 200, json, withAlbum(R"({"id": 3, "name": null, "songCount": 1})"), bad,
            QStringLiteral(R"(key "name": is null)"));
        // An optional key that is present must still have the right type.
        row("optional shortName a number", 200, json,
            withAlbum(R"({"id": 3, "name": "A", "shortName": 5, "songCount": 1})"), bad,
            QStringLiteral(R"(key "shortName": expected string)"));
        // pdf is checked for type even though the expected Search results never include it.
        row("unkept pdf a number", 200, json,
            withAlbum(R"({"id": 3, "name": "A", "songCount": 1, "pdf": 0})"), bad,
            QStringLiteral(R"(key "pdf": expected string)"));
        // The error names index 1: the valid first entry does not hide the broken second one.
        row("second album broken", 200, json,
            R"({"albums": [{"id": 1, "name": "A", "songCount": 1}, {"id": 2, "name": "B", "songCount": "1"}]})",
            bad, QStringLiteral(R"(albums[1]: key "songCount")"));
        // artistCategoryId is required even though the expected Search results never include it.
        row("artist without artistCategoryId", 200, json,
            withArtist(R"({"id": 1, "name": "A", "artMedium": "a", "shortName": "a"})"), bad,
            QStringLiteral(R"(artists[0]: key "artistCategoryId": missing)"));
        // stoped must be a JSON boolean; 1 is an integer.
        row("artist stoped as 1", 200, json,
            withArtist(R"({"id": 1, "name": "A", "artMedium": "a", "artistCategoryId": 1, "shortName": "a",
                           "stoped": 1})"),
            bad, QStringLiteral(R"(key "stoped": expected boolean, got integer)"));
        QByteArray songWithoutSize = validSong;
        // The replaced text includes the trailing comma, so the rest of the entry stays valid
        // JSON.
        songWithoutSize.replace(R"("size": "1.2M",)", "");
        row("song without size", 200, json, R"({"songs": [)" + songWithoutSize + "]}", bad,
            QStringLiteral(R"(songs[0]: key "size": missing)"));
        QByteArray songFlagAsText = validSong;
        songFlagAsText.replace(R"("hasAlbumPdf": false)", R"("hasAlbumPdf": "false")");
        // Only the second entry has the flag as text, so the error names albumSongs[1].
        row("album song flag as text", 200, json,
            R"({"albumSongs": [)" + validSong + "," + songFlagAsText + "]}", bad,
            QStringLiteral(R"(albumSongs[1]: key "hasAlbumPdf": expected boolean, got string)"));
    }
    void badAnswersRaiseTheirError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, drop);
        QFETCH(Failure, failure);
        QFETCH(QString, detail);
        // The dropped row closes the connection instead of answering.
        if (drop)
            m_host.serve(searchHost, searchPath, TestHost::Answer::dropped());
        else
            serve(status, contentType, body);

        std::optional<Failure> got;
        QString message;
        int gotStatus = 0;
        // Clauses are tried top to bottom; a status failure is expected as HttpRequestFailure and
        // counted as Status before the HttpException clause is reached.
        try {
            await(m_client->search(QStringLiteral("x")));
        } catch (const kesapp_api::HttpRequestFailure &e) {
            got = Failure::Status;
            gotStatus = e.status();
            message = QString::fromUtf8(e.what());
        } catch (const kesapp_api::HttpException &e) {
            got = Failure::Http;
            message = QString::fromUtf8(e.what());
        } catch (const kesapp_api::JsonDecodeException &e) {
            got = Failure::Decode;
            message = QString::fromUtf8(e.what());
        } catch (const kesapp_api::JsonDeserializationException &e) {
            got = Failure::Deserialize;
            message = QString::fromUtf8(e.what());
        }
        // No exception leaves got empty; an exception of any other type escapes the test and fails
        // it.
        QVERIFY2(got.has_value(), "no error raised");
        QCOMPARE(*got, failure);
        // The status code is compared only for Status rows.
        if (failure == Failure::Status)
            QCOMPARE(gotStatus, status);
        // On failure the whole message is printed.
        QVERIFY2(message.contains(detail), qPrintable(message));

        // The repository turns each of these client errors into SearchException.
        QVERIFY_THROWS_EXCEPTION(
            kesapp_repository::SearchException, await(m_repository->search(QStringLiteral("x"))));
    }

    // An answer over the client's cap is an HttpException naming the cap,
    // also when a small compressed answer inflates past it; the default cap
    // is 1 MB.
    void answerSizeCap_data()
    {
        // A cap of 0 makes the test build the client without one, so its default applies.
        QTest::addColumn<qint64>("cap"); // 0: the default
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("deflated");
        QTest::addColumn<QString>("error"); // empty: a result
        const QString over1000 = QStringLiteral("answer larger than the 1000 bytes limit");
        // 1 MB is 2^20 = 1048576 bytes.
        const qint64 mb = qint64(1) << 20;
        // Exactly at the cap is accepted and one byte over is not, so the cap counts as allowed.
        QTest::newRow("at the cap") << qint64(1000) << qint64(1000) << false << QString();
        QTest::newRow("one byte over") << qint64(1000) << qint64(1001) << false << over1000;
        // 64000 bytes that are almost all 'a' deflate to a small fraction of that on the wire, yet
        // the row still expects the cap error, so the size is counted after inflating.
        QTest::newRow("inflates past the cap") << qint64(1000) << qint64(64000) << true << over1000;
        QTest::newRow("default, at 1 MB") << qint64(0) << mb << false << QString();
        QTest::newRow("default, one byte over")
            << qint64(0) << mb + 1 << false << QStringLiteral("answer larger than the 1 MB limit");
    }
    void answerSizeCap()
    {
        QFETCH(qint64, cap);
        QFETCH(qint64, size);
        QFETCH(bool, deflated);
        QFETCH(QString, error);
        // A valid answer of exactly that many bytes (unknown keys are ignored).
        const QByteArray body = "{\"pad\":\"" + QByteArray(size - 10, 'a') + "\"}";
        // qCompress puts a 4-byte length in front of its zlib stream; mid(4) drops it, leaving a
        // plain zlib stream as HTTP's deflate coding uses.
        TestHost::Answer answer = TestHost::Answer::json(deflated ? qCompress(body).mid(4) : body);
        if (deflated)
            answer.headers = { { "Content-Encoding", "deflate" } };
        m_host.serve(searchHost, searchPath, answer);
        const QString host = m_host.hostPort(searchHost);
        // A positive cap is passed to the constructor; otherwise the constructor's default is
        // used.
        const auto client = cap > 0 ? std::make_unique<kesapp_api::KesappApiClient>(&m_http, host, cap)
                                    : std::make_unique<kesapp_api::KesappApiClient>(&m_http, host);
        // Each call starts a new search.
        const auto search = [&] { return client->search(QStringLiteral("x")); };

        if (error.isEmpty()) {
            // Under the cap the padding key is ignored, so the result is a default Search.
            QCOMPARE(await(search()), Search {});
            return;
        }
        try {
            await(search());
            // Reaching here means no exception was raised.
            QFAIL("an answer over the cap was read");
        } catch (const kesapp_api::HttpException &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    void refusedConnectionIsHttpException()
    {
        // Nothing listens on port 1.
        auto client
            = std::make_shared<kesapp_api::KesappApiClient>(&m_http, searchHost + QStringLiteral(":1"));
        // The client raises HttpException, and a repository around the same client raises
        // SearchException.
        QVERIFY_THROWS_EXCEPTION(kesapp_api::HttpException, await(client->search(QStringLiteral("x"))));
        kesapp_repository::KesappRepository repository(client);
        QVERIFY_THROWS_EXCEPTION(
            kesapp_repository::SearchException, await(repository.search(QStringLiteral("x"))));
    }

    void overlappingSearchesEachGetTheirOwnAnswer()
    {
        // The answer is chosen per request, by its query: the first search
        // is answered late, after the second one's answer.
        connect(&m_host, &TestHost::requestReceived, this, [this](const TestHost::Request &request) {
            TestHost::Answer answer = TestHost::Answer::json(
                R"({"albums": [{"id": 1, "name": ")" + request.query.toUtf8() + R"(", "songCount": 1}]})");
            // Delaying the first answer by 300 ms makes the second search finish first.
            if (request.query == QStringLiteral("filter=first"))
                answer.delay = 300ms;
            m_host.serveOnce(searchHost, searchPath, answer);
        });
        // Both searches are started before either is awaited, so they overlap.
        auto first = m_repository->search(QStringLiteral("first"));
        auto second = m_repository->search(QStringLiteral("second"));
        // The second is awaited first; each name must match its own query.
        QCOMPARE(await(std::move(second)).albums.value(0).name, QStringLiteral("filter=second"));
        QCOMPARE(await(std::move(first)).albums.value(0).name, QStringLiteral("filter=first"));
        // Removes this test's handlers from the signal so later tests are not answered by them.
        disconnect(&m_host, &TestHost::requestReceived, this, nullptr);
        // Exactly one request per search.
        QCOMPARE(m_host.requestsTo(searchHost, searchPath).size(), 2);
    }
};

// Runs with a QCoreApplication, whose event loop the network replies and timers need.
QTEST_GUILESS_MAIN(TestSearchClient)
#include "tst_search_client.moc"
