#pragma once

#include <QList>
#include <QStringView>

#include <optional>
#include <string_view>

#include "kesapp3_core_export.h"
#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "models/bible_verse.h"

// Every filter builds a new list and keeps the input order.

// New Testament (id above 39) when newFlag, else Old Testament (below 40).
KESAPP3_CORE_EXPORT QList<BibleBook> filterBibleBookByNewFlag(const QList<BibleBook> &books, bool newFlag);

KESAPP3_CORE_EXPORT QList<BibleChapter> filterBibleChapterByBookId(
    const QList<BibleChapter> &chapters, qint64 bookId);

// A verse's book or chapter text read as a signed decimal integer: an
// optional sign and ASCII digits, nothing else ("01" is 1). Nothing for any
// other text or a value out of range.
KESAPP3_CORE_EXPORT std::optional<qint64> readVerseNumber(std::string_view text);
KESAPP3_CORE_EXPORT std::optional<qint64> readVerseNumber(QStringView text);

// Whether a verse with these book and chapter texts (raw UTF-8) belongs to
// the chapter. The book is read first; the chapter only when the book
// matches. Throws FilterError when a text it reads is not an integer.
KESAPP3_CORE_EXPORT bool matchBibleVerse(
    std::string_view book, std::string_view chapter, qint64 bookId, qint64 chapterId);

// The verses of one chapter, by the rule of matchBibleVerse; one unreadable
// number fails the whole request with FilterError.
KESAPP3_CORE_EXPORT QList<BibleVerse> filterBibleVerseByBookIdAndChapterId(
    const QList<BibleVerse> &verses, qint64 bookId, qint64 chapterId);
