#pragma once

#include <QByteArray>
#include <QList>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/bible_chapter.h"

// The chapter asset's text -> the chapters, file order (worker thread).
KESAPP3_CORE_EXPORT QList<BibleChapter> parseBibleChapter(const QByteArray &text);

class KESAPP3_CORE_EXPORT BibleChapterDataProvider
{
public:
    QCoro::Task<QList<BibleChapter>> fetchBibleChapters();
};
