#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_book.h"

// The book asset's text -> the books, file order (worker thread).
KESAPP3_CORE_EXPORT QList<BibleBook> parseBibleBook(const QByteArray &text);

class KESAPP3_CORE_EXPORT BibleBookDataProvider
{
public:
    QCoro::Task<QList<BibleBook>> fetchBibleBooks();
};
