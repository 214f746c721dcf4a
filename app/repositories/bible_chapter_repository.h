/*
 * Declares a repository that owns a chapter data provider, a fresh default one unless another is
 * passed in, and filters that provider's list by book.
 */
#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_chapter.h"
#include "repositories/bible_chapter_data_provider.h"

class KESAPP3_CORE_EXPORT BibleChapterRepository
{
public:
    explicit BibleChapterRepository(
        std::unique_ptr<BibleChapterDataProvider> provider = std::make_unique<BibleChapterDataProvider>());

    // The chapters of one book, file order.
    QCoro::Task<QList<BibleChapter>> getBibleChaptersByBookId(qint64 bookId);

private:
    // Owned here and set once by the constructor; the default argument builds a fresh provider, so
    // it is never null.
    std::unique_ptr<BibleChapterDataProvider> m_provider;
};
