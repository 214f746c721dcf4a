#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_book.h"
#include "repositories/bible_book_data_provider.h"

class KESAPP3_CORE_EXPORT BibleBookRepository
{
public:
    explicit BibleBookRepository(
        std::unique_ptr<BibleBookDataProvider> provider = std::make_unique<BibleBookDataProvider>());

    // The New Testament books (newFlag) or the Old Testament ones, file order.
    QCoro::Task<QList<BibleBook>> getBibleBooks(bool newFlag);

private:
    std::unique_ptr<BibleBookDataProvider> m_provider;
};
