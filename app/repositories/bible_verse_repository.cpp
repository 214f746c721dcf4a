#include "bible_verse_repository.h"

BibleVerseRepository::BibleVerseRepository(std::unique_ptr<BibleVerseDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<BibleVerse>> BibleVerseRepository::getBibleVerseByBookIdAndChapterId(
    qint64 bookId, qint64 chapterId)
{
    // The filter runs with the parse on the worker, so that only the
    // chapter's verses are ever built (filterBibleVerseByBookIdAndChapterId
    // is the same rule on built records).
    return m_provider->fetchBibleVersesOfChapter(bookId, chapterId);
}
