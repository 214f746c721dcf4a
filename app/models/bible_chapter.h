/*
 * Chapter record that keeps only the book id and chapter id of a JSON row.
 */
#pragma once

#include <simdjson.h>

#include <QtGlobal>

#include "kesapp3_core_export.h"

struct KESAPP3_CORE_EXPORT BibleChapter
{
    qint64 zbookid = 0;
    qint64 zchapterid = 0;

    static BibleChapter fromJson(simdjson::dom::element el);

    bool operator==(const BibleChapter &) const = default;
};
