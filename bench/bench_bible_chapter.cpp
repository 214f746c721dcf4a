// Opening one Bible chapter as the verse screen does: the verse asset from
// the bundle (kept in memory after the first read); the first chapter parses
// and checks the whole asset and records where every chapter lies, later
// ones parse only their own verses. Beside it the same work done by
// building every record and then filtering, and a reference done with
// QJsonDocument (parse, then build every record from QJsonObject, then
// filter) to show what the parser choice is worth.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

#include "bloc/asset_bundle.h"
#include "repositories/bible_verse_data_provider.h"
#include "repositories/bible_verse_repository.h"
#include "utils/bible_filter.h"

namespace {

const QString kVerseAsset = QStringLiteral("assets/bible_verse.json");

// Genesis 1 (31 verses) and Psalm 119 (176 verses, the longest chapter).
void chapters(benchmark::internal::Benchmark *b)
{
    b->Args({ 1, 1 })->Args({ 19, 119 });
}

void BM_OpenChapter(benchmark::State &state)
{
    const qint64 book = state.range(0);
    const qint64 chapter = state.range(1);
    for (auto _ : state) {
        const QByteArray text = AssetBundle::load(kVerseAsset);
        QList<BibleVerse> verses = parseBibleVerseOfChapter(text, book, chapter);
        benchmark::DoNotOptimize(verses.data());
    }
}
BENCHMARK(BM_OpenChapter)->Apply(chapters)->Unit(benchmark::kMillisecond);

// The first chapter opened from a list: the whole list parsed and checked,
// and where each chapter lies recorded. A fresh copy of the text per round,
// so nothing known about the bundle's copy is reused.
void BM_FirstOpenChapter(benchmark::State &state)
{
    const QByteArray bundled = AssetBundle::load(kVerseAsset);
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray text(bundled.constData(), bundled.size());
        text.reserve(text.size() + AssetBundle::kReadAhead);
        state.ResumeTiming();
        QList<BibleVerse> verses = parseBibleVerseOfChapter(text, state.range(0), state.range(1));
        benchmark::DoNotOptimize(verses.data());
    }
    state.SetBytesProcessed(state.iterations() * bundled.size());
}
BENCHMARK(BM_FirstOpenChapter)->Apply(chapters)->Unit(benchmark::kMillisecond);

// The whole road of the screen's request: worker thread and back.
QCoro::Task<> openThroughRepository(bool *done, QEventLoop *loop, qint64 book, qint64 chapter)
{
    BibleVerseRepository repository;
    QList<BibleVerse> verses = co_await repository.getBibleVerseByBookIdAndChapterId(book, chapter);
    benchmark::DoNotOptimize(verses.data());
    *done = true;
    loop->quit();
}

void BM_OpenChapterThroughRepository(benchmark::State &state)
{
    for (auto _ : state) {
        // A chapter whose place in the list is known can come back before
        // the loop runs; quitting a loop that has not started is lost.
        bool done = false;
        QEventLoop loop;
        openThroughRepository(&done, &loop, state.range(0), state.range(1));
        if (!done)
            loop.exec();
    }
}
// Wall time: the work happens on a worker while this thread waits.
BENCHMARK(BM_OpenChapterThroughRepository)->Apply(chapters)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_BuildAllThenFilter(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<BibleVerse> all = parseBibleVerse(AssetBundle::load(kVerseAsset));
        QList<BibleVerse> verses = filterBibleVerseByBookIdAndChapterId(all, state.range(0), state.range(1));
        benchmark::DoNotOptimize(verses.data());
    }
}
BENCHMARK(BM_BuildAllThenFilter)->Apply(chapters)->Unit(benchmark::kMillisecond);

// Reference: the same checks a strict reader makes, on QJsonValue.
QString requireText(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        throw std::runtime_error(key);
    return v.toString();
}

void BM_QJsonDocumentReference(benchmark::State &state)
{
    for (auto _ : state) {
        const QJsonDocument doc = QJsonDocument::fromJson(AssetBundle::load(kVerseAsset));
        if (!doc.isArray())
            throw std::runtime_error("not an array");
        const QJsonArray array = doc.array();
        QList<BibleVerse> all;
        all.reserve(array.size());
        for (const QJsonValue &value : array) {
            if (!value.isObject())
                throw std::runtime_error("not an object");
            const QJsonObject o = value.toObject();
            BibleVerse v;
            (void)requireText(o, "_id");
            v.con = requireText(o, "con");
            const QJsonValue esv = o.value(QLatin1String("conEsv"));
            if (esv.isString())
                v.conEsv = esv.toString();
            else if (!esv.isNull() && !esv.isUndefined())
                throw std::runtime_error("conEsv");
            const QJsonValue selected = o.value(QLatin1String("selected"));
            if (!selected.isBool() && !selected.isNull() && !selected.isUndefined())
                throw std::runtime_error("selected");
            v.book = requireText(o, "book");
            v.chapter = requireText(o, "chapter");
            v.verse = requireText(o, "verse");
            all.append(std::move(v));
        }
        QList<BibleVerse> verses = filterBibleVerseByBookIdAndChapterId(all, state.range(0), state.range(1));
        benchmark::DoNotOptimize(verses.data());
    }
}
BENCHMARK(BM_QJsonDocumentReference)->Apply(chapters)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The first read inflates the resource; the app pays it once per run.
    AssetBundle::load(kVerseAsset);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
