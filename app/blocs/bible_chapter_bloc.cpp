/*
 * Fetches the chapters of one Bible book in a launched task and emits Loading, then Loaded with
 * the list or Error.
 */
#include "bible_chapter_bloc.h"

#include <QDebug>

#include <exception>

BibleChapterBloc::BibleChapterBloc(std::unique_ptr<BibleChapterRepository> repository)
    : Bloc<BibleChapterState>(BibleChapterEmpty {})
    , m_repository(std::move(repository))
{ }

void BibleChapterBloc::add(BibleChapterEvent event)
{
    launch(&BibleChapterBloc::onFetch, std::get<FetchBibleChapter>(std::move(event)));
}

QCoro::Task<> BibleChapterBloc::onFetch(FetchBibleChapter event)
{
    emitState(BibleChapterLoading {});
    try {
        QList<BibleChapter> bibleChapters = co_await m_repository->getBibleChaptersByBookId(event.bookId);
        emitState(BibleChapterLoaded { bibleChapters });
    } catch (...) {
        emitState(BibleChapterError {});
    }
}
