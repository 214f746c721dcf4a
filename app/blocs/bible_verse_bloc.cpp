/*
 * Fetches the verses of one chapter of one book in a launched task and emits Loading, then Loaded
 * with the list or Error.
 */
#include "bible_verse_bloc.h"

#include <QDebug>

#include <exception>

BibleVerseBloc::BibleVerseBloc(std::unique_ptr<BibleVerseRepository> repository)
    : Bloc<BibleVerseState>(BibleVerseEmpty {})
    , m_repository(std::move(repository))
{ }

void BibleVerseBloc::add(BibleVerseEvent event)
{
    launch(&BibleVerseBloc::onFetch, std::get<FetchBibleVerse>(std::move(event)));
}

QCoro::Task<> BibleVerseBloc::onFetch(FetchBibleVerse event)
{
    emitState(BibleVerseLoading {});
    try {
        QList<BibleVerse> bibleVerses
            = co_await m_repository->getBibleVerseByBookIdAndChapterId(event.bookId, event.chapterId);
        emitState(BibleVerseLoaded { bibleVerses });
    } catch (const std::exception &e) {
        // A std::exception logs its message and any other exception logs a bare line; both end in
        // Error.
        qDebug() << "bibleVerse list failed:" << e.what();
        emitState(BibleVerseError {});
    } catch (...) {
        qDebug() << "bibleVerse list failed";
        emitState(BibleVerseError {});
    }
}
