#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/bible_verse.h"
#include "repositories/bible_verse_repository.h"

// Events (BibleVerseEvent).
struct FetchBibleVerse
{
    qint64 bookId = 0;
    qint64 chapterId = 0;
};
using BibleVerseEvent = std::variant<FetchBibleVerse>;

// States (BibleVerseState). Empty is only the initial state.
struct BibleVerseEmpty
{
};
struct BibleVerseLoading
{
};
struct BibleVerseLoaded
{
    QList<BibleVerse> bibleVerses; // the repository's list itself
};
struct BibleVerseError
{
};
using BibleVerseState = std::variant<BibleVerseEmpty, BibleVerseLoading, BibleVerseLoaded, BibleVerseError>;

class KESAPP3_CORE_EXPORT BibleVerseBloc : public Bloc<BibleVerseState>
{
public:
    explicit BibleVerseBloc(
        std::unique_ptr<BibleVerseRepository> repository = std::make_unique<BibleVerseRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(BibleVerseEvent event);

private:
    QCoro::Task<> onFetch(FetchBibleVerse event);

    std::unique_ptr<BibleVerseRepository> m_repository;
};
