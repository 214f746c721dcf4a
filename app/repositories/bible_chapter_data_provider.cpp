/*
 * Loads the chapter asset from the bundle and parses it on a worker thread. A parse error reaches
 * the awaiting caller as it was thrown.
 */
#include "bible_chapter_data_provider.h"

#include "bloc/asset_bundle.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"

QList<BibleChapter> parseBibleChapter(const QByteArray &text)
{
    return asset_list::parse<BibleChapter>(
        text, [](simdjson::dom::element el) { return BibleChapter::fromJson(el); });
}

QCoro::Task<QList<BibleChapter>> BibleChapterDataProvider::fetchBibleChapters()
{
    const QByteArray text = co_await AssetBundle::loadString(QStringLiteral("assets/bible_chapter.json"));
    // text is taken by reference and copied into the worker's closure, so the worker never reads
    // this frame's copy.
    co_return co_await runInBackground(&parseBibleChapter, text);
}
