#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_verse.h"

// The verse asset's text -> every verse, file order (worker thread).
KESAPP3_CORE_EXPORT QList<BibleVerse> parseBibleVerse(const QByteArray &text);

// The verse asset's text -> the verses of one chapter, with exactly the
// outcome of parseBibleVerse followed by filterBibleVerseByBookIdAndChapterId:
// every element is checked against the verse form and every book number it
// reads must be an integer (any failure fails the whole call), but texts are
// built only for the verses kept. The first chapter of a text parses and
// checks all of it (some 31,000 verses) and records where each chapter lies
// in it; later chapters of the same text (the same bytes, as the asset bundle
// hands out) parse only their own elements.
KESAPP3_CORE_EXPORT QList<BibleVerse> parseBibleVerseOfChapter(
    const QByteArray &text, qint64 bookId, qint64 chapterId);

class KESAPP3_CORE_EXPORT BibleVerseDataProvider
{
public:
    // Every verse.
    QCoro::Task<QList<BibleVerse>> fetchBibleVerses();
    // The verses of one chapter (parseBibleVerseOfChapter), file order.
    QCoro::Task<QList<BibleVerse>> fetchBibleVersesOfChapter(qint64 bookId, qint64 chapterId);
};
