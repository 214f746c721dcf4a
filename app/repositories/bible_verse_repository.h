#pragma once

#include <QList>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_verse.h"
#include "repositories/bible_verse_data_provider.h"

class KESAPP3_CORE_EXPORT BibleVerseRepository
{
public:
    explicit BibleVerseRepository(
        std::unique_ptr<BibleVerseDataProvider> provider = std::make_unique<BibleVerseDataProvider>());

    // The verses of one chapter, file order. A verse whose book or chapter
    // number cannot be read fails the whole request.
    QCoro::Task<QList<BibleVerse>> getBibleVerseByBookIdAndChapterId(qint64 bookId, qint64 chapterId);

private:
    std::unique_ptr<BibleVerseDataProvider> m_provider;
};
