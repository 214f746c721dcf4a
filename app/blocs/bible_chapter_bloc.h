#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/bible_chapter.h"
#include "repositories/bible_chapter_repository.h"

// Events (BibleChapterEvent).
struct FetchBibleChapter
{
    qint64 bookId = 0;
};
using BibleChapterEvent = std::variant<FetchBibleChapter>;

// States (BibleChapterState). Empty is only the initial state.
struct BibleChapterEmpty
{
};
struct BibleChapterLoading
{
};
struct BibleChapterLoaded
{
    QList<BibleChapter> bibleChapters; // the repository's list itself
};
struct BibleChapterError
{
};
using BibleChapterState
    = std::variant<BibleChapterEmpty, BibleChapterLoading, BibleChapterLoaded, BibleChapterError>;

class KESAPP3_CORE_EXPORT BibleChapterBloc : public Bloc<BibleChapterState>
{
public:
    explicit BibleChapterBloc(
        std::unique_ptr<BibleChapterRepository> repository = std::make_unique<BibleChapterRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(BibleChapterEvent event);

private:
    QCoro::Task<> onFetch(FetchBibleChapter event);

    std::unique_ptr<BibleChapterRepository> m_repository;
};
