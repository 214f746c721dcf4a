#include "bible_verse_data_provider.h"

#include <QMutex>
#include <QPair>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bloc/asset_bundle.h"
#include "repositories/asset_list.h"
#include "repositories/background_parse.h"
#include "utils/bible_filter.h"
#include "json/json_reader.h"

namespace {

const QString kVerseAsset = QStringLiteral("assets/bible_verse.json");

} // namespace

QList<BibleVerse> parseBibleVerse(const QByteArray &text)
{
    return asset_list::parse<BibleVerse>(
        text, [](simdjson::dom::element el) { return BibleVerse::fromJson(el); });
}

namespace {

// Reads the verses of one chapter from a whole list, checking every element
// as BibleVerse::fromJson does and building texts only for the verses kept.
// onElement sees every element's book and chapter texts, in list order.
template <typename OnElement>
QList<BibleVerse> scanVerses(const QByteArray &text, qint64 bookId, qint64 chapterId, OnElement &&onElement)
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
            onElement(book, chapter);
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

// Where each element of a top-level JSON array of objects lies in the text,
// as [begin, end) byte offsets. Only called on text the parser has accepted,
// so it only has to follow strings and nesting. Empty when the text is not
// laid out as expected.
QList<QPair<qsizetype, qsizetype>> elementSpans(const QByteArray &text)
{
    QList<QPair<qsizetype, qsizetype>> spans;
    const char *data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < n && (data[i] == ' ' || data[i] == '\n' || data[i] == '\r' || data[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= n || data[i] != '[')
        return {};
    ++i;
    while (true) {
        skipSpace();
        if (i >= n)
            return {};
        if (data[i] == ']')
            return spans;
        if (data[i] != '{')
            return {};
        const qsizetype begin = i;
        int depth = 0;
        bool inString = false;
        for (; i < n; ++i) {
            const char c = data[i];
            if (inString) {
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if (c == '}' || c == ']') {
                if (--depth == 0)
                    break;
            }
        }
        if (i >= n)
            return {};
        ++i;
        spans.append({ begin, i });
        skipSpace();
        if (i < n && data[i] == ',')
            ++i;
    }
}

// Where each chapter's elements lie in one verse list. Built by one full
// checked pass the first time a chapter of that list is opened; later
// chapters parse only their own elements. The list is kept so the index
// stays tied to exactly these bytes.
struct ChapterIndex
{
    QByteArray text;
    std::map<std::pair<qint64, qint64>, QList<QPair<qsizetype, qsizetype>>> chapters;
};

QMutex g_indexMutex;
std::shared_ptr<const ChapterIndex> g_index;

std::shared_ptr<const ChapterIndex> cachedIndex(const QByteArray &text)
{
    QMutexLocker lock(&g_indexMutex);
    if (g_index && g_index->text.isSharedWith(text))
        return g_index;
    return nullptr;
}

} // namespace

QList<BibleVerse> parseBibleVerseOfChapter(const QByteArray &text, qint64 bookId, qint64 chapterId)
{
    if (const auto index = cachedIndex(text)) {
        const auto it = index->chapters.find({ bookId, chapterId });
        if (it == index->chapters.end())
            return {};
        QByteArray part;
        part.reserve(text.size() < 4096 ? text.size() : 4096);
        part.append('[');
        for (const auto &[begin, end] : it->second) {
            if (part.size() > 1)
                part.append(',');
            part.append(text.constData() + begin, end - begin);
        }
        part.append(']');
        return scanVerses(part, bookId, chapterId, [](std::string_view, std::string_view) { });
    }

    // Full checked pass; it also records each element's book and chapter so
    // the next chapter can be cut out of the list. The index is only kept
    // when every book and chapter reads as a number: otherwise a request
    // can fail on an element of another chapter, which only a full pass sees.
    auto index = std::make_shared<ChapterIndex>();
    index->text = text;
    QList<std::pair<qint64, qint64>> keys;
    bool indexable = true;
    QList<BibleVerse> out = scanVerses(text, bookId, chapterId, [&](std::string_view book, std::string_view chapter) {
        const std::optional<qint64> b = readVerseNumber(book);
        const std::optional<qint64> c = readVerseNumber(chapter);
        if (!b || !c)
            indexable = false;
        else if (indexable)
            keys.append({ *b, *c });
    });
    if (indexable) {
        const QList<QPair<qsizetype, qsizetype>> spans = elementSpans(text);
        if (spans.size() == keys.size()) {
            for (qsizetype i = 0; i < spans.size(); ++i) {
                QList<QPair<qsizetype, qsizetype>> &chapter = index->chapters[keys[i]];
                // Neighbouring elements of one chapter become one piece.
                if (!chapter.isEmpty() && i > 0 && keys[i - 1] == keys[i])
                    chapter.last().second = spans[i].second;
                else
                    chapter.append(spans[i]);
            }
            QMutexLocker lock(&g_indexMutex);
            g_index = std::move(index);
        }
    }
    return out;
}

namespace {

// The verse asset is some 9.5 MB inflated from the resources on first
// read: load it on the worker too, never on the UI thread.
QList<BibleVerse> loadBibleVerses()
{
    return parseBibleVerse(AssetBundle::load(kVerseAsset));
}

QList<BibleVerse> loadBibleVersesOfChapter(qint64 bookId, qint64 chapterId)
{
    return parseBibleVerseOfChapter(AssetBundle::load(kVerseAsset), bookId, chapterId);
}

} // namespace

QCoro::Task<QList<BibleVerse>> BibleVerseDataProvider::fetchBibleVerses()
{
    co_return co_await runInBackground(&loadBibleVerses);
}

QCoro::Task<QList<BibleVerse>> BibleVerseDataProvider::fetchBibleVersesOfChapter(
    qint64 bookId, qint64 chapterId)
{
    co_return co_await runInBackground(&loadBibleVersesOfChapter, bookId, chapterId);
}
