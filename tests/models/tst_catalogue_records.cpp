/*
 * Checks the JSON record parsers of the catalogue models, both the exact error text for each
 * malformed form and the field values they produce. parseError runs a parser chosen by name from
 * the parsers() table over a document root and returns the caught message. parseOne returns the
 * parsed record so its fields can be compared. The recordForms rows also pin which key is read
 * first when two are wrong, and how nested keys and array elements prefix a message. Song parsers
 * always get fakeSettings() and fixedNow(), so rewritten addresses are reproducible. The last
 * tests check json::parseList for order, for error prefixes and for the error type it keeps.
 */
#include <QtTest>

#include <functional>
#include <map>

#include "config/global_cdn_config.h"
#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/artist_category.h"
#include "models/artist_past.h"
#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "models/bible_verse.h"
#include "models/song.h"
#include "json/json_reader.h"
#include "utils/parse_list.h"
#include "utils/path_resolution.h"

namespace {

// Five audio hosts are replaced with .test names so a rewritten path shows which one was chosen:
// songFields expects al.test (albumAudio) and officialSongFields expects re.test (recentAudio).
CdnSettings fakeSettings()
{
    CdnSettings s = CdnSettings::defaults();
    s.audio = QStringLiteral("au.test");
    s.recentAudio = QStringLiteral("re.test");
    s.albumAudio = QStringLiteral("al.test");
    s.bibleAudio = QStringLiteral("bi.test");
    s.wlmAudio = QStringLiteral("wl.test");
    return s;
}

// A fixed moment is handed to every song parser so that their output cannot change from one run to
// the next.
QDateTime fixedNow()
{
    return QDateTime(QDate(2024, 3, 15), QTime(10, 0));
}

// The bucket hosts are read from PathRoles, so the rows build paths in whatever hosts the resolver
// recognises instead of repeating them.
QString dailyBucket()
{
    return PathRoles::instance().dailyAudioBucketHost;
}

QString verdellBucket()
{
    return PathRoles::instance().verdellBucketHost;
}

// A record parser applied to the root of a one-object document.
using Parse = std::function<void(simdjson::dom::element)>;

// The table is built once, on the first call. Each entry throws away the parsed record, since
// recordForms only cares whether and how parsing fails. An unknown kind makes at() throw
// std::out_of_range, which parseError does not catch, so a misspelt kind fails the row.
const std::map<QString, Parse> &parsers()
{
    static const std::map<QString, Parse> p = {
        { "song", [](auto e) { (void)Song::fromJson(e, fakeSettings(), fixedNow()); } },
        { "song-official", [](auto e) { (void)Song::fromJsonKESOfficial(e, fakeSettings(), fixedNow()); } },
        { "album", [](auto e) { (void)Album::fromJson(e); } },
        { "album-category", [](auto e) { (void)AlbumCategory::fromJson(e); } },
        { "artist", [](auto e) { (void)Artist::fromJson(e); } },
        { "artist-category", [](auto e) { (void)ArtistCategory::fromJson(e); } },
        { "artist-past", [](auto e) { (void)ArtistPast::fromJson(e); } },
        { "bible-book", [](auto e) { (void)BibleBook::fromJson(e); } },
        { "bible-chapter", [](auto e) { (void)BibleChapter::fromJson(e); } },
        { "bible-verse", [](auto e) { (void)BibleVerse::fromJson(e); } },
    };
    return p;
}

// The error text of parsing json as kind, or an empty text on success.
QString parseError(const QString &kind, const QByteArray &json)
{
    const auto doc = json::Document::parse(json);
    try {
        // Only these two exception types are turned into text; any other exception escapes and
        // fails the test.
        parsers().at(kind)(doc->root());
    } catch (const JsonFormatError &e) {
        return QString::fromUtf8(e.what());
    } catch (const PathResolutionError &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The document stays alive while fn reads from its root element, and fn returns the record by
// value, so the caller holds nothing that points into the document.
template <typename T, typename Fn> T parseOne(const QByteArray &json, Fn &&fn)
{
    const auto doc = json::Document::parse(json);
    return fn(doc->root());
}

QByteArray song(const QByteArray &extra)
{
    return R"({"path": "https://elsewhere.test/a.mp3", "id": 7)" + (extra.isEmpty() ? "" : ", " + extra)
        + "}";
}

// sermonId is pasted in raw, so R"("1234")" gives a JSON string and "1234" gives a number, which
// is what the "official id number" row needs. Every other required official key is filled in, so
// each row varies only one thing.
QByteArray official(const QByteArray &sermonId, const QByteArray &extra = {})
{
    return R"({"url": "https://elsewhere.test/a.mp3", "sermon_id": )" + sermonId
        + R"(, "series_title": "S", "sermon_publish_up": "2024-03-01", "sermon_notes": "N",
                "avatar_sq": "a.png")"
        + (extra.isEmpty() ? "" : ", " + extra) + "}";
}

// The smallest album the rows accept; the "album songCount missing" row shows songCount cannot be
// dropped.
const QByteArray kAlbum = R"({"id": 1, "name": "A", "songCount": 3})";
// The "album category image missing" row shows image is required, so it is included here.
const QByteArray kCategory = R"({"id": 2, "name": "C", "image": "c.png"})";

} // namespace

class TestCatalogueRecords : public QObject
{
    Q_OBJECT

private slots:
    void recordForms_data();
    void recordForms();

    void songFields();
    void songOptionalsStayAbsent();
    void officialSongFields();
    void optionalFlagKeepsAbsentNullAndFalseApart();
    void albumAndCategoryFields();
    void artistFields();
    void artistPastFields();
    void bibleFields();

    void listParse_data();
    void listParse();
    void listKeepsOrder();
    void listFailureKeepsPathErrorType();
};

// Each row names a parser, a document and the exact error text, where an empty text means parsing
// succeeds. A message names the key and then the problem. Nested failures put the outer key or the
// "element N" prefix in front.
void TestCatalogueRecords::recordForms_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error"); // empty: parses

    // Song
    QTest::newRow("song minimal") << "song" << song({}) << "";
    QTest::newRow("song not an object") << "song" << QByteArray("[1]") << "expected object, got array";
    // A missing key and a key set to null give different messages.
    QTest::newRow("song path missing") << "song" << QByteArray(R"({"id": 1})") << R"(key "path": missing)";
    QTest::newRow("song path null") << "song" << QByteArray(R"({"path": null, "id": 1})")
                                    << R"(key "path": is null)";
    QTest::newRow("song path number")
        << "song" << QByteArray(R"({"path": 3, "id": 1})") << R"(key "path": expected string, got integer)";
    QTest::newRow("song id text") << "song" << QByteArray(R"({"path": "p", "id": "12"})")
                                  << R"(key "id": expected integer, got string)";
    // Integer keys accept only JSON integers: 12.0 is rejected even though its value is whole.
    QTest::newRow("song id with fraction")
        << "song" << QByteArray(R"({"path": "p", "id": 12.0})")
        << R"(key "id": expected integer, got number with fraction or exponent)";
    QTest::newRow("song id with exponent")
        << "song" << QByteArray(R"({"path": "p", "id": 1e3})")
        << R"(key "id": expected integer, got number with fraction or exponent)";
    // 18446744073709551615 is 2^64 − 1, which does not fit a signed 64-bit integer. The next row's
    // -9223372036854775808 is the smallest signed 64-bit value and is accepted.
    QTest::newRow("song id beyond 64 bits")
        << "song" << QByteArray(R"({"path": "p", "id": 18446744073709551615})")
        << R"(key "id": expected integer, got integer out of range)";
    QTest::newRow("song id negative")
        << "song" << QByteArray(R"({"path": "p", "id": -9223372036854775808})") << "";
    QTest::newRow("song wx number") << "song" << song(R"("wx": 5)")
                                    << R"(key "wx": expected string, got integer)";
    // bookType, downUrl and size are type-checked when present; the row after these shows null is
    // still accepted for each of them.
    QTest::newRow("song bookType validated")
        << "song" << song(R"("bookType": "1")") << R"(key "bookType": expected integer, got string)";
    QTest::newRow("song downUrl validated")
        << "song" << song(R"("downUrl": 1)") << R"(key "downUrl": expected string, got integer)";
    QTest::newRow("song size validated")
        << "song" << song(R"("size": 1024)") << R"(key "size": expected string, got integer)";
    QTest::newRow("song validated keys may be null")
        << "song" << song(R"("bookType": null, "downUrl": null, "size": null)") << "";
    // Flags must be JSON booleans: neither the text "true" nor the number 1 counts.
    QTest::newRow("song flag as text") << "song" << song(R"("hasAlbumHtml": "true")")
                                       << R"(key "hasAlbumHtml": expected boolean, got string)";
    QTest::newRow("song flag as number")
        << "song" << song(R"("hasArtistHtml": 1)") << R"(key "hasArtistHtml": expected boolean, got integer)";
    // In each "read order" row, two keys are wrong and the one reported is the one read first.
    // Here path is reported although id is also wrong and comes first in the text, so path is read
    // before id.
    QTest::newRow("song read order: path before id")
        << "song" << QByteArray(R"({"id": "x", "path": 1})") << R"(key "path": expected string, got integer)";
    QTest::newRow("song read order: id before title")
        << "song" << QByteArray(R"({"title": 1, "id": "x", "path": "p"})")
        << R"(key "id": expected integer, got string)";
    QTest::newRow("song read order: artistId before title")
        << "song" << song(R"("title": 1, "artistId": "x")")
        << R"(key "artistId": expected integer, got string)";
    QTest::newRow("song read order: hasAlbumHtml before hasArtistHtml")
        << "song" << song(R"("hasArtistHtml": 0, "hasAlbumHtml": 0)")
        << R"(key "hasAlbumHtml": expected boolean, got integer)";
    // In the daily bucket the file name "1.mp3" has five characters, under the ten the resolver
    // requires. The message ends with the full path.
    QTest::newRow("song short daily name")
        << "song" << QByteArray(R"({"path": "https://)" + dailyBucket().toUtf8() + R"(/1.mp3", "id": 1})")
        << R"(key "path": daily audio file name shorter than ten characters: https://)" + dailyBucket()
            + "/1.mp3";
    // The path is resolved while it is read, so its error wins over the bad id that is read after
    // it.
    QTest::newRow("song resolution before id")
        << "song" << QByteArray(R"({"path": "https://)" + dailyBucket().toUtf8() + R"(/1.mp3", "id": "x"})")
        << R"(key "path": daily audio file name shorter than ten characters: https://)" + dailyBucket()
            + "/1.mp3";

    // Official feed
    QTest::newRow("official") << "song-official" << official(R"("1234")") << "";
    // sermon_id is text that must hold a decimal integer with at most one leading sign. The rows
    // below reject two signs, spaces, hex, a fraction and the empty text.
    QTest::newRow("official negative id") << "song-official" << official(R"("-7")") << "";
    QTest::newRow("official plus sign") << "song-official" << official(R"("+7")") << "";
    QTest::newRow("official id 12a") << "song-official" << official(R"("12a")")
                                     << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official id empty")
        << "song-official" << official(R"("")") << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official id spaces")
        << "song-official" << official(R"(" 12")") << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official id hex") << "song-official" << official(R"("0x1F")")
                                     << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official id two signs")
        << "song-official" << official(R"("+-7")") << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official id fraction")
        << "song-official" << official(R"("12.0")") << R"(key "sermon_id": text is not a decimal integer)";
    // 9223372036854775808 is one above the largest signed 64-bit value.
    QTest::newRow("official id too large") << "song-official" << official(R"("9223372036854775808")")
                                           << R"(key "sermon_id": decimal integer out of range)";
    QTest::newRow("official id number")
        << "song-official" << official("1234") << R"(key "sermon_id": expected string, got integer)";
    QTest::newRow("official avatar_sq missing")
        << "song-official"
        << QByteArray(R"({"url": "u", "sermon_id": "1", "series_title": "S", "sermon_publish_up": "t",
                          "sermon_notes": "N"})")
        << R"(key "avatar_sq": missing)";
    // url is reported missing although sermon_id is also bad, so url is read first.
    QTest::newRow("official url missing")
        << "song-official" << QByteArray(R"({"sermon_id": "x"})") << R"(key "url": missing)";
    // sermon_id is bad and series_title is missing; the sermon_id error is reported, so sermon_id
    // is read before series_title.
    QTest::newRow("official read order: sermon_id before series_title")
        << "song-official" << QByteArray(R"({"url": "u", "sermon_id": "x"})")
        << R"(key "sermon_id": text is not a decimal integer)";
    QTest::newRow("official flag checked")
        << "song-official" << official(R"("1")", R"("hasAlbumHtml": "yes")")
        << R"(key "hasAlbumHtml": expected boolean, got string)";
    // The daily-bucket length check also covers the official url under http; "a.mp3" has five
    // characters.
    QTest::newRow("official short daily name")
        << "song-official"
        << official(R"("1")").replace(
               "https://elsewhere.test/a.mp3", "http://" + dailyBucket().toUtf8() + "/a.mp3")
        << R"(key "url": daily audio file name shorter than ten characters: http://)" + dailyBucket()
            + "/a.mp3";

    // Album
    QTest::newRow("album") << "album" << kAlbum << "";
    QTest::newRow("album songCount missing")
        << "album" << QByteArray(R"({"id": 1, "name": "A"})") << R"(key "songCount": missing)";
    QTest::newRow("album pdf validated")
        << "album" << QByteArray(R"({"id": 1, "name": "A", "songCount": 0, "pdf": 1})")
        << R"(key "pdf": expected string, got integer)";
    QTest::newRow("album stared validated")
        << "album" << QByteArray(R"({"id": 1, "name": "A", "songCount": 0, "stared": "yes"})")
        << R"(key "stared": expected boolean, got string)";
    // The document holds only a bad albumCategoryId. Its error is reported rather than a missing
    // id, so albumCategoryId is read first.
    QTest::newRow("album read order: albumCategoryId before id")
        << "album" << QByteArray(R"({"albumCategoryId": "1"})")
        << R"(key "albumCategoryId": expected integer, got string)";
    QTest::newRow("album read order: name before songCount")
        << "album" << QByteArray(R"({"id": 1, "name": 2})") << R"(key "name": expected string, got integer)";

    // AlbumCategory
    QTest::newRow("album category") << "album-category" << kCategory << "";
    // desc may be left out, as kCategory shows, but when present it must be a string.
    QTest::newRow("album category desc validated")
        << "album-category" << QByteArray(R"({"id": 2, "name": "C", "desc": 1, "image": "c.png"})")
        << R"(key "desc": expected string, got integer)";
    QTest::newRow("album category image missing")
        << "album-category" << QByteArray(R"({"id": 2, "name": "C"})") << R"(key "image": missing)";

    // Artist
    const QByteArray artist = R"({"id": 3, "sort": 1, "name": "P", "oneword": "o", "shortName": "p"})";
    QTest::newRow("artist") << "artist" << artist << "";
    QTest::newRow("artist oneword missing")
        << "artist" << QByteArray(R"({"id": 3, "sort": 1, "name": "P", "shortName": "p"})")
        << R"(key "oneword": missing)";
    // With sort, oneword and shortName all missing, sort is the one reported.
    QTest::newRow("artist sort missing")
        << "artist" << QByteArray(R"({"id": 3, "name": "P"})") << R"(key "sort": missing)";
    QTest::newRow("artist past as text")
        << "artist"
        << QByteArray(R"({"id": 3, "sort": 1, "name": "P", "oneword": "o", "shortName": "p", "past": "yes"})")
        << R"(key "past": expected boolean, got string)";

    // ArtistCategory
    QTest::newRow("artist category") << "artist-category" << QByteArray(R"({"id": 1, "name": "C"})") << "";
    QTest::newRow("artist category name missing")
        << "artist-category" << QByteArray(R"({"id": 1, "sort": 2})") << R"(key "name": missing)";
    // sort may be null (see artistFields) but not a fraction.
    QTest::newRow("artist category sort fraction")
        << "artist-category" << QByteArray(R"({"id": 1, "sort": 2.5, "name": "C"})")
        << R"(key "sort": expected integer, got number with fraction or exponent)";

    // ArtistPast
    QTest::newRow("artist past, no albums")
        << "artist-past" << QByteArray(R"({"albums": [], "id": 1, "title": "T"})") << "";
    QTest::newRow("artist past albums missing")
        << "artist-past" << QByteArray(R"({"id": 1, "title": "T"})") << R"(key "albums": missing)";
    QTest::newRow("artist past albums not array")
        << "artist-past" << QByteArray(R"({"albums": {}, "id": 1, "title": "T"})")
        << R"(key "albums": expected array, got object)";
    // Element indexes count from 0, so the second album is "element 1". The inner album's own
    // message follows the prefix.
    QTest::newRow("artist past bad album")
        << "artist-past" << QByteArray(R"({"albums": [)" + kAlbum + R"(, {"id": 2}], "id": 1, "title": "T"})")
        << R"(key "albums": element 1: key "name": missing)";
    QTest::newRow("artist past album not object")
        << "artist-past" << QByteArray(R"({"albums": [7], "id": 1, "title": "T"})")
        << R"(key "albums": element 0: expected object, got integer)";
    // An error inside the nested category is prefixed by the outer key.
    QTest::newRow("artist past bad category")
        << "artist-past"
        << QByteArray(R"({"albums": [], "albumCategory": {"id": 1, "name": "C"}, "id": 1, "title": "T"})")
        << R"(key "albumCategory": key "image": missing)";
    QTest::newRow("artist past category not object")
        << "artist-past" << QByteArray(R"({"albums": [], "albumCategory": [], "id": 1, "title": "T"})")
        << R"(key "albumCategory": expected object, got array)";
    QTest::newRow("artist past id validated")
        << "artist-past" << QByteArray(R"({"albums": [], "title": "T"})") << R"(key "id": missing)";

    // Bible
    const QByteArray book
        = R"({"_id": 1, "name": "创世记", "abbr": "创", "nameEn": "Genesis", "bookChapterCount": 50})";
    QTest::newRow("bible book") << "bible-book" << book << "";
    QTest::newRow("bible book nameEn missing")
        << "bible-book" << QByteArray(R"({"_id": 1, "name": "创世记", "abbr": "创", "bookChapterCount": 50})")
        << R"(key "nameEn": missing)";
    // "50" occurs only as the chapter count, so this replace turns just that value into a string.
    QTest::newRow("bible book chapter count as text")
        << "bible-book" << QByteArray(book).replace("50", "\"50\"")
        << R"(key "bookChapterCount": expected integer, got string)";
    const QByteArray chapter
        = R"({"Z_PK": 1, "Z_ENT": 2, "Z_OPT": 3, "ZBOOKID": 1, "ZCHAPTERID": 4, "ZVERSECOUNT": 31})";
    QTest::newRow("bible chapter") << "bible-chapter" << chapter << "";
    // The chapter form uses the database-style key names as they stand; removing "Z_OPT": 3 shows
    // that key is required.
    QTest::newRow("bible chapter Z_OPT missing")
        << "bible-chapter" << QByteArray(chapter).replace(R"("Z_OPT": 3, )", "") << R"(key "Z_OPT": missing)";
    // "31" occurs only as the verse count, so only that value becomes null.
    QTest::newRow("bible chapter verse count null")
        << "bible-chapter" << QByteArray(chapter).replace("31", "null") << R"(key "ZVERSECOUNT": is null)";
    // Every verse field, including numbers such as "01", is a JSON string.
    const QByteArray verse = R"({"_id": "9", "con": "起初", "book": "01", "chapter": "1", "verse": "1"})";
    QTest::newRow("bible verse") << "bible-verse" << verse << "";
    QTest::newRow("bible verse _id as number") << "bible-verse" << QByteArray(verse).replace(R"("9")", "9")
                                               << R"(key "_id": expected string, got integer)";
    // The verse text has a single closing brace, so the extra key is added inside the object.
    QTest::newRow("bible verse selected validated")
        << "bible-verse" << QByteArray(verse).replace("}", R"(, "selected": "x"})")
        << R"(key "selected": expected boolean, got string)";
    QTest::newRow("bible verse book as number") << "bible-verse" << QByteArray(verse).replace(R"("01")", "1")
                                                << R"(key "book": expected string, got integer)";
}

void TestCatalogueRecords::recordForms()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // The comparison is exact, so any change to a message's wording breaks the matching row.
    QCOMPARE(parseError(kind, json), error);
}

void TestCatalogueRecords::songFields()
{
    const QByteArray json = R"({"path": "https://)" + verdellBucket().toUtf8() + R"(/songs/a b.mp3",
        "id": 42, "chapterId": 3, "bookId": 1, "bookType": 0, "artistId": 9, "artistName": "节目",
        "downUrl": "d", "html": "h/1.html", "size": "3MB", "time": "2024-03-01", "title": "标题",
        "albumId": 5, "albumName": "专辑", "albumtitle": "at", "textContent": "文字",
        "hasAlbumHtml": true, "hasArtistHtml": false, "unknownKey": [1, 2]})";
    const Song s = parseOne<Song>(json, [](auto e) { return Song::fromJson(e, fakeSettings(), fixedNow()); });
    // A path in the verdell bucket is moved to the albumAudio host from fakeSettings, and the
    // space is percent-encoded: "a b.mp3" becomes "a%20b.mp3". unknownKey is ignored without
    // error.
    QCOMPARE(s.path, QStringLiteral("https://al.test/songs/a%20b.mp3"));
    QCOMPARE(s.id, 42);
    QCOMPARE(s.chapterId, 3);
    QCOMPARE(s.bookId, 1);
    QCOMPARE(s.artistId, 9);
    QCOMPARE(s.artistName, QString::fromUtf8("节目"));
    QCOMPARE(s.html, QStringLiteral("h/1.html"));
    QCOMPARE(s.time, QStringLiteral("2024-03-01"));
    QCOMPARE(s.title, QString::fromUtf8("标题"));
    QCOMPARE(s.albumId, 5);
    QCOMPARE(s.albumName, QString::fromUtf8("专辑"));
    QCOMPARE(s.albumtitle, QStringLiteral("at"));
    QCOMPARE(s.textContent, QString::fromUtf8("文字"));
    QCOMPARE(s.hasAlbumHtml, true);
    QCOMPARE(s.hasArtistHtml, false);
    // A plain song leaves wx and avatarSq as empty optionals.
    QVERIFY(!s.wx);
    QVERIFY(!s.avatarSq);
}

void TestCatalogueRecords::songOptionalsStayAbsent()
{
    const QByteArray json = R"({"path": "https://elsewhere.test/a.mp3", "id": 1, "title": null, "wx": null,
        "hasAlbumHtml": null})";
    const Song s = parseOne<Song>(json, [](auto e) { return Song::fromJson(e, fakeSettings(), fixedNow()); });
    QCOMPARE(s.path, QStringLiteral("https://elsewhere.test/a.mp3"));
    Song expected;
    expected.path = s.path;
    expected.id = 1;
    // Equality with a default Song that has only path and id set shows that the null title, wx and
    // hasAlbumHtml leave those fields at their defaults. A path outside every bucket is kept
    // unchanged.
    QCOMPARE(s, expected);

    // A present wx is kept as well as used for the address.
    const Song w = parseOne<Song>(
        song(R"("wx": "M1")"), [](auto e) { return Song::fromJson(e, fakeSettings(), fixedNow()); });
    QCOMPARE(w.wx, QStringLiteral("M1"));
    QVERIFY(w.path.endsWith("getvoice?mediaid=M1"));
}

void TestCatalogueRecords::officialSongFields()
{
    const QByteArray json = R"({"url": "http://)" + dailyBucket().toUtf8() + R"(/xy240301.mp3",
        "sermon_id": "1234", "series_title": "节目", "sermon_publish_up": "2024-03-01 06:00",
        "sermon_notes": "标题", "avatar_sq": "https://img.test/a.png", "hasArtistHtml": true})";
    const Song s = parseOne<Song>(
        json, [](auto e) { return Song::fromJsonKESOfficial(e, fakeSettings(), fixedNow()); });
    // The daily bucket is mapped to the recentAudio host, with an "xy" folder placed in front of
    // the file name "xy240301.mp3", whose twelve characters pass the ten-character check. The
    // official keys feed id, artistName, time, title and avatarSq.
    QCOMPARE(s.path, QStringLiteral("http://re.test/xy/xy240301.mp3"));
    QCOMPARE(s.id, 1234);
    QCOMPARE(s.artistName, QString::fromUtf8("节目"));
    QCOMPARE(s.time, QStringLiteral("2024-03-01 06:00"));
    QCOMPARE(s.title, QString::fromUtf8("标题"));
    QCOMPARE(s.avatarSq, QStringLiteral("https://img.test/a.png"));
    QCOMPARE(s.hasArtistHtml, true);
    QVERIFY(!s.hasAlbumHtml);
    // Every album, book, chapter, wx and html field the official feed does not carry stays empty.
    QVERIFY(!s.artistId && !s.albumId && !s.albumName && !s.albumtitle && !s.textContent && !s.chapterId
        && !s.bookId && !s.wx && !s.html);

    // Only the host mapping: no legacy rewrite, no encoding.
    const Song raw = parseOne<Song>(official(R"("-5")").replace("https://elsewhere.test/a.mp3",
                                        "https://" + verdellBucket().toUtf8() + "/a b.mp3"),
        [](auto e) { return Song::fromJsonKESOfficial(e, fakeSettings(), fixedNow()); });
    // Here the verdell bucket becomes al.test but the space stays as it is, and the id -5 is taken
    // from the string "-5".
    QCOMPARE(raw.path, QStringLiteral("https://al.test/a b.mp3"));
    QCOMPARE(raw.id, -5);
}

void TestCatalogueRecords::optionalFlagKeepsAbsentNullAndFalseApart()
{
    // hidden is an optional flag: absent and null both give nullopt, while false stays a present
    // false.
    auto hiddenOf = [](const QByteArray &extra) {
        return parseOne<Album>(R"({"id": 1, "name": "A", "songCount": 0)" + extra + "}", [](auto e) {
            return Album::fromJson(e);
        }).hidden;
    };
    QCOMPARE(hiddenOf(R"(, "hidden": false)"), std::optional<bool>(false));
    QCOMPARE(hiddenOf(R"(, "hidden": true)"), std::optional<bool>(true));
    QCOMPARE(hiddenOf(""), std::nullopt);
    QCOMPARE(hiddenOf(R"(, "hidden": null)"), std::nullopt);
}

void TestCatalogueRecords::albumAndCategoryFields()
{
    const Album a
        = parseOne<Album>(R"({"albumCategoryId": 4, "artistId": 9, "artistName": "P", "shortName": "p",
        "id": 11, "name": "专辑", "pdf": "x.pdf", "stared": true, "sort": 2, "songCount": 30})",
            [](auto e) { return Album::fromJson(e); });
    Album expected;
    expected.id = 11;
    expected.name = QString::fromUtf8("专辑");
    expected.albumCategoryId = 4;
    expected.artistId = 9;
    expected.artistName = "P";
    expected.shortName = "p";
    expected.sort = 2;
    expected.songCount = 30;
    // The parsed album must equal a default Album with only these eight fields set.
    QCOMPARE(a, expected);

    const AlbumCategory c
        = parseOne<AlbumCategory>(R"({"id": 2, "name": "C", "desc": "d", "image": "c.png"})",
            [](auto e) { return AlbumCategory::fromJson(e); });
    // The category compares equal to one built from id, name and image, with desc "d" not among
    // them.
    QCOMPARE(c, (AlbumCategory { 2, "C", "c.png" }));
}

void TestCatalogueRecords::artistFields()
{
    const Artist a
        = parseOne<Artist>(R"({"id": 2001, "sort": 5, "name": "N", "artistCategoryId": 3, "oneword": "o",
        "shortName": "sn", "artMedium": "m.png", "hidden": false, "past": true, "cbox": "https://c.test"})",
            [](auto e) { return Artist::fromJson(e); });
    QCOMPARE(a.id, 2001);
    QCOMPARE(a.sort, 5);
    QCOMPARE(a.artistCategoryId, 3);
    QCOMPARE(a.name, QStringLiteral("N"));
    QCOMPARE(a.oneword, QStringLiteral("o"));
    QCOMPARE(a.shortName, QStringLiteral("sn"));
    QCOMPARE(a.artMedium, QStringLiteral("m.png"));
    QCOMPARE(a.hidden, false);
    QCOMPARE(a.past, true);
    QCOMPARE(a.cbox, QStringLiteral("https://c.test"));

    const ArtistCategory c
        = parseOne<ArtistCategory>(R"({"id": 1, "sort": null, "name": "C", "hidden": false})",
            [](auto e) { return ArtistCategory::fromJson(e); });
    // A null sort gives an empty optional instead of an error.
    QCOMPARE(c.sort, std::nullopt);
    QCOMPARE(c.hidden, false);
}

void TestCatalogueRecords::artistPastFields()
{
    const ArtistPast p = parseOne<ArtistPast>(
        R"({"albums": [{"id": 2, "name": "B", "songCount": 1}, {"id": 1, "name": "A", "songCount": 3}],
            "albumCategory": {"id": 7, "name": "C", "image": "c.png"}, "id": 5, "title": "2019"})",
        [](auto e) { return ArtistPast::fromJson(e); });
    QCOMPARE(p.title, QStringLiteral("2019"));
    // The albums keep their order in the document (id 2, then id 1), not sorted by id.
    QCOMPARE(p.albums.size(), 2);
    QCOMPARE(p.albums[0].id, 2);
    QCOMPARE(p.albums[1].name, QStringLiteral("A"));
    QCOMPARE(p.albumCategory, (AlbumCategory { 7, "C", "c.png" }));

    const ArtistPast empty
        = parseOne<ArtistPast>(R"({"albums": [], "albumCategory": null, "id": 5, "title": "T"})",
            [](auto e) { return ArtistPast::fromJson(e); });
    QVERIFY(empty.albums.isEmpty());
    // A null albumCategory gives an empty optional, and an empty array gives an empty list.
    QVERIFY(!empty.albumCategory);
}

void TestCatalogueRecords::bibleFields()
{
    const BibleBook b = parseOne<BibleBook>(
        R"({"_id": 40, "name": "马太福音", "abbr": "太", "nameEn": "Matthew", "bookChapterCount": 28})",
        [](auto e) { return BibleBook::fromJson(e); });
    // The book compares equal to one built from _id, name and abbr alone.
    QCOMPARE(b, (BibleBook { 40, QString::fromUtf8("马太福音"), QString::fromUtf8("太") }));

    const BibleChapter c = parseOne<BibleChapter>(
        R"({"Z_PK": 100, "Z_ENT": 2, "Z_OPT": 1, "ZBOOKID": 40, "ZCHAPTERID": 5, "ZVERSECOUNT": 48})",
        [](auto e) { return BibleChapter::fromJson(e); });
    // The chapter compares equal to one built from ZBOOKID and ZCHAPTERID; the other Z keys must
    // be present but are not part of it.
    QCOMPARE(c, (BibleChapter { 40, 5 }));

    const BibleVerse v = parseOne<BibleVerse>(
        R"({"_id": "1", "con": "起初", "conEsv": "In the beginning", "selected": false, "book": "01",
            "chapter": "01", "verse": "1"})",
        [](auto e) { return BibleVerse::fromJson(e); });
    // The verse numbers stay as text: "01" is not changed to "1".
    QCOMPARE(v.book, QStringLiteral("01"));
    QCOMPARE(v.chapter, QStringLiteral("01"));
    QCOMPARE(v.verse, QStringLiteral("1"));
    QCOMPARE(v.con, QString::fromUtf8("起初"));
    QCOMPARE(v.conEsv, QStringLiteral("In the beginning"));
}

void TestCatalogueRecords::listParse_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("empty array") << QByteArray("[]") << "";
    // Errors are matched by prefix in listParse, so only the start of each message is fixed here.
    QTest::newRow("not JSON") << QByteArray("[{") << "not valid JSON";
    QTest::newRow("object root") << QByteArray(kAlbum) << "expected an array, got object";
    QTest::newRow("element not an object")
        << QByteArray("[" + kAlbum + ", 3]") << "element 1: expected object, got integer";
    // One bad element fails the whole list; the third album, index 2, lacks songCount.
    QTest::newRow("one bad element fails the list")
        << QByteArray("[" + kAlbum + ", " + kAlbum + R"(, {"id": 3, "name": "C"}])")
        << R"(element 2: key "songCount": missing)";
    // Both elements are bad and only the first one's error, at index 0, is reported.
    QTest::newRow("first bad element is reported")
        << QByteArray(R"([{"id": 1}, {"name": "x"}])") << R"(element 0: key "name": missing)";
}

void TestCatalogueRecords::listParse()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // Parsing without a throw when an error is expected, or throwing when none is expected, fails
    // the row.
    try {
        json::parseList<Album>(json);
        QVERIFY2(error.isEmpty(), "the list parsed");
    } catch (const JsonFormatError &e) {
        QVERIFY2(!error.isEmpty(), e.what());
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(error), e.what());
    }
}

void TestCatalogueRecords::listKeepsOrder()
{
    const QList<Album> albums = json::parseList<Album>(
        R"([{"id": 3, "name": "c", "songCount": 1}, {"id": 1, "name": "a", "songCount": 1},
            {"id": 2, "name": "b", "songCount": 1}])");
    QCOMPARE(albums.size(), 3);
    // Order follows the array, not the ids.
    QCOMPARE(albums[0].id, 3);
    QCOMPARE(albums[1].id, 1);
    QCOMPARE(albums[2].id, 2);
}

void TestCatalogueRecords::listFailureKeepsPathErrorType()
{
    // "short.mp3" has nine characters, one under the ten the daily bucket needs, so the second
    // song fails while it is resolved.
    const QByteArray json
        = "[" + song({}) + R"(, {"path": "https://)" + dailyBucket().toUtf8() + R"(/short.mp3", "id": 2}])";
    // The custom parse function's PathResolutionError comes out of parseList as that type, not as
    // JsonFormatError.
    QVERIFY_THROWS_EXCEPTION(PathResolutionError, json::parseList<Song>(json, [](simdjson::dom::element e) {
        return Song::fromJson(e, fakeSettings(), fixedNow());
    }));
    try {
        json::parseList<Song>(
            json, [](simdjson::dom::element e) { return Song::fromJson(e, fakeSettings(), fixedNow()); });
    } catch (const PathResolutionError &e) {
        // The element prefix is still added in front of the resolver's message.
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(R"(element 1: key "path": daily audio file name)"),
            e.what());
    }
}

QTEST_GUILESS_MAIN(TestCatalogueRecords)
#include "tst_catalogue_records.moc"
