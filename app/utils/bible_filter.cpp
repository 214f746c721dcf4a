/*
 * Filters book, chapter and verse lists, reading the verse book and chapter fields as signed
 * decimal integers. readDecimal accepts an optional sign and one or more digits with nothing else,
 * and returns nullopt on any other text or on overflow. The QStringView form compares UTF-16
 * units, so only ASCII digits count. requireNumber turns a nullopt into a FilterError naming the
 * field and its text.
 */
#include "bible_filter.h"

#include <limits>
#include <string>

#include "utils/filter_error.h"
#include "utils/keep_if.h"

namespace {

template <typename Ch> std::optional<qint64> readDecimal(const Ch *p, const Ch *end)
{
    bool negative = false;
    if (p != end && (*p == Ch('+') || *p == Ch('-'))) {
        negative = *p == Ch('-');
        ++p;
    }
    if (p == end)
        return std::nullopt;
    // Accumulate as a negative number: its range holds the minimum too.
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; p != end; ++p) {
        if (*p < Ch('0') || *p > Ch('9'))
            return std::nullopt;
        const int digit = int(*p - Ch('0'));
        // Rejects a digit that would take value below min. E.g. at value -922337203685477580,
        // digit 8 passes and gives min, while digit 9 fails.
        if (value < (min + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    // So "-9223372036854775808" parses, but the same digits without the minus return nullopt.
    if (value == min)
        return std::nullopt;
    return -value;
}

qint64 requireNumber(std::string_view field, std::optional<qint64> value, auto &&text)
{
    // text is a callable, so the message string is built only when parsing has failed.
    if (!value)
        throw FilterError("verse " + std::string(field) + " \"" + text() + "\" is not an integer");
    return *value;
}

} // namespace

QList<BibleBook> filterBibleBookByNewFlag(const QList<BibleBook> &books, bool newFlag)
{
    // Every id goes to exactly one side: ids of 40 and up when newFlag is set, ids below 40
    // otherwise.
    return keepIf(books, [&](const BibleBook &b) { return newFlag ? b.id > 39 : b.id < 40; });
}

QList<BibleChapter> filterBibleChapterByBookId(const QList<BibleChapter> &chapters, qint64 bookId)
{
    return keepIf(chapters, [&](const BibleChapter &c) { return c.zbookid == bookId; });
}

std::optional<qint64> readVerseNumber(std::string_view text)
{
    return readDecimal(text.data(), text.data() + text.size());
}

std::optional<qint64> readVerseNumber(QStringView text)
{
    return readDecimal(text.utf16(), text.utf16() + text.size());
}

bool matchBibleVerse(std::string_view book, std::string_view chapter, qint64 bookId, qint64 chapterId)
{
    const auto bookText = [&] { return std::string(book); };
    // The chapter is parsed only once the book matches, so an unparsable chapter throws only for a
    // matching book.
    if (requireNumber("book", readVerseNumber(book), bookText) != bookId)
        return false;
    const auto chapterText = [&] { return std::string(chapter); };
    return requireNumber("chapter", readVerseNumber(chapter), chapterText) == chapterId;
}

QList<BibleVerse> filterBibleVerseByBookIdAndChapterId(
    const QList<BibleVerse> &verses, qint64 bookId, qint64 chapterId)
{
    QList<BibleVerse> out;
    for (const BibleVerse &v : verses) {
        const auto bookText = [&] { return v.book.toStdString(); };
        // A verse whose book field is not an integer throws out of the whole filter, so no partial
        // list is returned.
        if (requireNumber("book", readVerseNumber(QStringView(v.book)), bookText) != bookId)
            continue;
        const auto chapterText = [&] { return v.chapter.toStdString(); };
        if (requireNumber("chapter", readVerseNumber(QStringView(v.chapter)), chapterText) == chapterId)
            out.append(v);
    }
    return out;
}
