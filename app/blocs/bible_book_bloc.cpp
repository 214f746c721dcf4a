/*
 * Fetches the Bible books of one testament in a launched task and emits Loading, then Loaded with
 * the list or Error.
 */
#include "bible_book_bloc.h"

#include <QDebug>

#include <exception>

BibleBookBloc::BibleBookBloc(std::unique_ptr<BibleBookRepository> repository)
    : Bloc<BibleBookState>(BibleBookEmpty {})
    , m_repository(std::move(repository))
{ }

void BibleBookBloc::add(BibleBookEvent event)
{
    launch(&BibleBookBloc::onFetch, std::get<FetchBibleBook>(std::move(event)));
}

QCoro::Task<> BibleBookBloc::onFetch(FetchBibleBook event)
{
    emitState(BibleBookLoading {});
    try {
        // newFlag picks the testament: true means the New Testament.
        QList<BibleBook> bibleBooks = co_await m_repository->getBibleBooks(event.newFlag);
        emitState(BibleBookLoaded { bibleBooks });
    } catch (const std::exception &e) {
        qDebug() << "bibleBook list failed:" << e.what();
        emitState(BibleBookError {});
    } catch (...) {
        qDebug() << "bibleBook list failed";
        emitState(BibleBookError {});
    }
}
