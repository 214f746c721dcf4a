/*
 * Fetches every chapter through the provider, which parses the whole asset on each call, then
 * keeps one book's chapters.
 */
#include "bible_chapter_repository.h"

#include "utils/bible_filter.h"

BibleChapterRepository::BibleChapterRepository(std::unique_ptr<BibleChapterDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<BibleChapter>> BibleChapterRepository::getBibleChaptersByBookId(qint64 bookId)
{
    const auto chapters = co_await m_provider->fetchBibleChapters();
    co_return filterBibleChapterByBookId(chapters, bookId);
}
