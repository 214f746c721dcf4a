#include "bible_verse_data_provider.h"

#include <string>

#include "bloc/asset_bundle.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"
#include "utils/bible_filter.h"
#include "utils/json_reader.h"

namespace {

const QString kVerseAsset = QStringLiteral("assets/bible_verse.json");

} // namespace

QList<BibleVerse> parseBibleVerse(const QByteArray &text)
{
    return asset_list::parse<BibleVerse>(
        text, [](simdjson::dom::element el) { return BibleVerse::fromJson(el); });
}

QList<BibleVerse> parseBibleVerseOfChapter(const QByteArray &text, qint64 bookId, qint64 chapterId)
{
    const simdjson::dom::array array = json::requireArrayRoot(asset_list::parseDocument(text));
    QList<BibleVerse> out;
    std::size_t index = 0;
    for (simdjson::dom::element el : array) {
        try {
            // The checks of BibleVerse::fromJson, in its order, on raw views.
            const json::ObjectReader r(el);
            (void)r.requireStringView("_id");
            const std::string_view con = r.requireStringView("con");
            const std::optional<std::string_view> conEsv = r.optionalStringView("conEsv");
            (void)r.optionalBool("selected");
            const std::string_view book = r.requireStringView("book");
            const std::string_view chapter = r.requireStringView("chapter");
            const std::string_view verse = r.requireStringView("verse");
            if (matchBibleVerse(book, chapter, bookId, chapterId)) {
                BibleVerse v;
                v.book = json::toQString(book);
                v.chapter = json::toQString(chapter);
                v.verse = json::toQString(verse);
                v.con = json::toQString(con);
                if (conEsv)
                    v.conEsv = json::toQString(*conEsv);
                out.append(std::move(v));
            }
        } catch (const JsonFormatError &e) {
            throw JsonFormatError("element " + std::to_string(index) + ": " + e.what());
        }
        ++index;
    }
    return out;
}

QCoro::Task<QList<BibleVerse>> BibleVerseDataProvider::fetchBibleVerses()
{
    const QByteArray text = co_await AssetBundle::loadString(kVerseAsset);
    co_return co_await runInBackground(&parseBibleVerse, text);
}

QCoro::Task<QList<BibleVerse>> BibleVerseDataProvider::fetchBibleVersesOfChapter(
    qint64 bookId, qint64 chapterId)
{
    const QByteArray text = co_await AssetBundle::loadString(kVerseAsset);
    co_return co_await runInBackground(&parseBibleVerseOfChapter, text, bookId, chapterId);
}
