/*
 * Fetches and parses every book through the provider, then keeps only the New or Old Testament
 * ones by newFlag.
 */
#include "bible_book_repository.h"

#include "utils/bible_filter.h"

BibleBookRepository::BibleBookRepository(std::unique_ptr<BibleBookDataProvider> provider)
    : m_provider(std::move(provider))
{ }

QCoro::Task<QList<BibleBook>> BibleBookRepository::getBibleBooks(bool newFlag)
{
    const auto books = co_await m_provider->fetchBibleBooks();
    co_return filterBibleBookByNewFlag(books, newFlag);
}
