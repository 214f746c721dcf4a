/*
 * Loads the book asset from the bundle, then parses it on a worker thread, and any parse error is
 * rethrown to the awaiting caller.
 */
#include "bible_book_data_provider.h"

#include "bloc/asset_bundle.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"

QList<BibleBook> parseBibleBook(const QByteArray &text)
{
    return asset_list::parse<BibleBook>(
        text, [](simdjson::dom::element el) { return BibleBook::fromJson(el); });
}

QCoro::Task<QList<BibleBook>> BibleBookDataProvider::fetchBibleBooks()
{
    const QByteArray text = co_await AssetBundle::loadString(QStringLiteral("assets/bible_book.json"));
    // runInBackground copies text into the worker's closure, so the parse keeps its own handle to
    // the bytes.
    co_return co_await runInBackground(&parseBibleBook, text);
}
