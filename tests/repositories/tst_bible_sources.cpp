// Bible text lists: books by testament, chapters of a book, and the verses
// of one chapter, whose fast parse must give exactly what the full parse
// followed by the verse filter gives, errors included.
#include <QtTest>

#include "bloc/asset_bundle.h"
#include "catalogue_fixture.h"
#include "repositories/bible_book_repository.h"
#include "repositories/bible_chapter_repository.h"
#include "repositories/bible_verse_data_provider.h"
#include "repositories/bible_verse_repository.h"
#include "support/await.h"
#include "utils/bible_filter.h"
#include "utils/filter_error.h"
#include "json/json_reader.h"

#include <limits>

using namespace catalogue_fixture;

namespace {

// Builds one verse object as JSON text with book, chapter and verse all as strings. `extra` is
// spliced in right after `_id`, so it must end with a comma. The default adds an English text "E",
// and passing "" leaves `conEsv` out. `con` ends with the verse number.
QByteArray verse(const QByteArray &book, const QByteArray &chapter, const QByteArray &number,
    const QByteArray &extra = R"("conEsv":"E",)")
{
    return R"({"_id":"x",)" + extra + R"("con":"经文)" + number + R"(","book":")" + book + R"(","chapter":")"
        + chapter + R"(","verse":")" + number + R"("})";
}

// Joins the elements with commas inside brackets, so an empty list gives "[]".
QByteArray verses(const QList<QByteArray> &elements)
{
    return "[" + elements.join(',') + "]";
}

// "ok: 1 2" lists the kept verse numbers; "error" any failure.
QString outcome(const std::function<QList<BibleVerse>()> &run)
{
    // Only the two parse and filter errors become "error"; any other exception escapes and fails
    // the row instead of matching it.
    try {
        QStringList kept;
        for (const BibleVerse &v : run())
            kept << v.verse;
        // With nothing kept the result is "ok:" with no trailing space, which is the form the
        // empty rows expect.
        return QStringLiteral("ok:") + (kept.isEmpty() ? QString() : QStringLiteral(" ") + kept.join(' '));
    } catch (const JsonFormatError &) {
        return QStringLiteral("error");
    } catch (const FilterError &) {
        return QStringLiteral("error");
    }
}

} // namespace

class TestBibleSources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Asks for the books of one testament. true is expected to give the 27 books with ids 40 to
    // 66, and false the 39 books with ids 1 to 39, each list in id order.
    void books()
    {
        BibleBookRepository repository;
        const QList<BibleBook> nt = await(repository.getBibleBooks(true));
        QCOMPARE(nt.size(), 27);
        QCOMPARE(nt.first().id, 40);
        QCOMPARE(nt.last().id, 66);
        const QList<BibleBook> ot = await(repository.getBibleBooks(false));
        QCOMPARE(ot.size(), 39);
        QCOMPARE(ot.first().id, 1);
        QCOMPARE(ot.last().id, 39);
    }

    void chapters()
    {
        BibleChapterRepository repository;
        // Chapter ids must run 1, 2, … with no gaps, so the list is in order. An unknown book (67)
        // gives an empty list, not an error.
        const QList<BibleChapter> genesis = await(repository.getBibleChaptersByBookId(1));
        QCOMPARE(genesis.size(), 50);
        for (int i = 0; i < genesis.size(); ++i)
            QCOMPARE(genesis.at(i).zchapterid, i + 1);
        QCOMPARE(await(repository.getBibleChaptersByBookId(19)).size(), 150);
        QVERIFY(await(repository.getBibleChaptersByBookId(67)).isEmpty());
    }

    void versesOfAChapter()
    {
        BibleVerseRepository repository;
        const QList<BibleVerse> genesis1 = await(repository.getBibleVerseByBookIdAndChapterId(1, 1));
        QCOMPARE(genesis1.size(), 31);
        QCOMPARE(genesis1.first().con, QStringLiteral("起初神创造天地。"));
        QCOMPARE(genesis1.first().conEsv,
            QStringLiteral("In the beginning, God created the heavens and the earth."));
        QCOMPARE(genesis1.last().verse, QStringLiteral("31"));
        // The same as building every verse and filtering them.
        const QList<BibleVerse> all = parseBibleVerse(AssetBundle::load("assets/bible_verse.json"));
        // The count of every verse in the asset. It guards that the full parse drops nothing the
        // filter later relies on.
        QCOMPARE(all.size(), 31103);
        QCOMPARE(genesis1, filterBibleVerseByBookIdAndChapterId(all, 1, 1));
        QCOMPARE(await(repository.getBibleVerseByBookIdAndChapterId(66, 22)),
            filterBibleVerseByBookIdAndChapterId(all, 66, 22));
        // A chapter without verses is an empty list, not an error.
        QVERIFY(await(repository.getBibleVerseByBookIdAndChapterId(1, 51)).isEmpty());
    }

    // Each row runs both the fast chapter parse and the full parse followed
    // by the filter; both must come to the expected outcome.
    void chapterParseAgreesWithFullParse_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        // Verse 1 of book 1, chapter 1: the one element every row's filter keeps.
        const QByteArray ok = verse("1", "1", "1");
        // Only book 1, chapter 1 survives, in file order, so verses 1 and 2 are kept and the other
        // two are dropped.
        QTest::newRow("plain") << verses(
            { ok, verse("1", "2", "1"), verse("2", "1", "1"), verse("1", "1", "2") })
                               << "ok: 1 2";
        // Book and chapter are compared as numbers, so "01" and "001" both match 1.
        QTest::newRow("leading zero")
            << verses({ verse("01", "001", "1"), verse("1", "01", "2") }) << "ok: 1 2";
        QTest::newRow("plus sign") << verses({ verse("+1", "1", "1") }) << "ok: 1";
        // "-1" is a valid number of another book, so the verse is skipped without error.
        QTest::newRow("negative other book") << verses({ verse("-1", "1", "1"), ok }) << "ok: 1";
        QTest::newRow("no verses of the chapter") << verses({ verse("2", "1", "1") }) << "ok:";
        QTest::newRow("empty list") << QByteArray("[]") << "ok:";
        // The book must parse even where it cannot match: "Gen" fails the whole list although `ok`
        // was already kept.
        QTest::newRow("book not a number") << verses({ ok, verse("Gen", "1", "2") }) << "error";
        QTest::newRow("book with space") << verses({ verse(" 1", "1", "1") }) << "error";
        QTest::newRow("book empty") << verses({ verse("", "1", "1") }) << "error";
        // Twenty digits overflow qint64, so this is an error rather than a wrapped value.
        QTest::newRow("book out of range") << verses({ verse("99999999999999999999", "1", "1") }) << "error";
        QTest::newRow("chapter not a number") << verses({ verse("1", "i", "1") }) << "error";
        // The chapter is read only for verses of the book.
        QTest::newRow("chapter unread in other book") << verses({ ok, verse("2", "i", "1") }) << "ok: 1";
        // Missing `con`: the form of every element is checked, even outside the chapter.
        QTest::newRow("bad form outside the chapter")
            << verses({ ok, R"({"_id":"x","book":"2","chapter":"1","verse":"1"})" }) << "error";
        QTest::newRow("id as number")
            << verses({ ok, R"({"_id":5,"con":"c","book":"2","chapter":"1","verse":"1"})" }) << "error";
        // `selected` must be a boolean, while `conEsv` may be null.
        QTest::newRow("selected as text")
            << verses({ verse("1", "1", "1", R"("selected":"yes",)") }) << "error";
        QTest::newRow("selected and null english")
            << verses({ verse("1", "1", "1", R"("selected":true,"conEsv":null,)") }) << "ok: 1";
        // A numeric English text fails even in book 3, whose verses are never kept.
        QTest::newRow("english as number") << verses({ verse("3", "1", "1", R"("conEsv":3,)") }) << "error";
        QTest::newRow("book as number")
            << QByteArray(R"([{"_id":"1","con":"c","book":1,"chapter":"1","verse":"1"}])") << "error";
        QTest::newRow("element not an object") << verses({ ok, "[]" }) << "error";
        QTest::newRow("object root") << QByteArray(R"({"book":"1"})") << "error";
        QTest::newRow("not json") << QByteArray("[{\"_id\":") << "error";
    }
    void chapterParseAgreesWithFullParse()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        // Both paths run on the same text and must reach the same outcome string.
        QCOMPARE(outcome([&] { return parseBibleVerseOfChapter(text, 1, 1); }), expected);
        QCOMPARE(outcome([&] { return filterBibleVerseByBookIdAndChapterId(parseBibleVerse(text), 1, 1); }),
            expected);
        // The same text from the bundle's kind of buffer (parsed in place).
        QByteArray padded;
        // kReadAhead spare bytes after the data make hasReadAhead true, so this parse takes the
        // in-place path. It must still give the same outcome.
        padded.reserve(text.size() + AssetBundle::kReadAhead);
        padded.append(text);
        QVERIFY(AssetBundle::hasReadAhead(padded));
        QCOMPARE(outcome([&] { return parseBibleVerseOfChapter(padded, 1, 1); }), expected);
    }

    void chapterParseKeepsAllFields()
    {
        // Both verses are in book 1, chapter 1. The second passes "" as extra, so it has no
        // English text.
        const QByteArray text
            = verses({ verse("01", "1", "7", R"("conEsv":"Seven",)"), verse("1", "1", "8", "") });
        const QList<BibleVerse> kept = parseBibleVerseOfChapter(text, 1, 1);
        QCOMPARE(kept, parseBibleVerse(text));
        // Fields are kept as written: "01" is not normalised to "1" even though it matched as a
        // number.
        QCOMPARE(kept.first().book, QStringLiteral("01"));
        QCOMPARE(kept.first().conEsv, QStringLiteral("Seven"));
        QVERIFY(!kept.last().conEsv);
    }

    // Each text is read both as UTF-8 bytes and as UTF-16; the two readers must agree on validity
    // and value.
    void verseNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("1") << "1" << true << qint64(1);
        QTest::newRow("01") << "01" << true << qint64(1);
        QTest::newRow("-3") << "-3" << true << qint64(-3);
        QTest::newRow("+4") << "+4" << true << qint64(4);
        // The qint64 limits are accepted and one beyond either limit is rejected, so overflow is
        // caught, not wrapped.
        QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("max + 1") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("min - 1") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        // At most one sign, and it must come before digits.
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        QTest::newRow("trailing letter") << "1a" << false << qint64(0);
        QTest::newRow("space") << "1 " << false << qint64(0);
        QTest::newRow("fraction") << "1.0" << false << qint64(0);
        // Only ASCII digits count; a full-width digit is rejected.
        QTest::newRow("full-width digit") << "１" << false << qint64(0);
    }
    void verseNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const QByteArray utf8 = text.toUtf8();
        const auto fromUtf8 = readVerseNumber(std::string_view(utf8.constData(), std::size_t(utf8.size())));
        const auto fromText = readVerseNumber(QStringView(text));
        QCOMPARE(fromUtf8.has_value(), valid);
        QCOMPARE(fromText.has_value(), valid);
        if (valid) {
            QCOMPARE(*fromUtf8, value);
            QCOMPARE(*fromText, value);
        }
    }
};

QTEST_GUILESS_MAIN(TestBibleSources)
#include "tst_bible_sources.moc"
