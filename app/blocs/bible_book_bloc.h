#pragma once

#include <QList>

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/bible_book.h"
#include "repositories/bible_book_repository.h"

// Events (BibleBookEvent).
struct FetchBibleBook
{
    bool newFlag = false; // true: the New Testament
};
using BibleBookEvent = std::variant<FetchBibleBook>;

// States (BibleBookState). Empty is only the initial state.
struct BibleBookEmpty
{
};
struct BibleBookLoading
{
};
struct BibleBookLoaded
{
    QList<BibleBook> bibleBooks; // the repository's list itself
};
struct BibleBookError
{
};
using BibleBookState = std::variant<BibleBookEmpty, BibleBookLoading, BibleBookLoaded, BibleBookError>;

class KESAPP3_CORE_EXPORT BibleBookBloc : public Bloc<BibleBookState>
{
public:
    explicit BibleBookBloc(
        std::unique_ptr<BibleBookRepository> repository = std::make_unique<BibleBookRepository>());

    // Starts the handler at once; handlers of several events may overlap.
    void add(BibleBookEvent event);

private:
    QCoro::Task<> onFetch(FetchBibleBook event);

    std::unique_ptr<BibleBookRepository> m_repository;
};
