/*
 * Bible book record with its numeric id, display name and abbreviation, read from JSON.
 */
#pragma once

#include <QString>

#include <simdjson.h>

#include "kesapp3_core_export.h"

struct KESAPP3_CORE_EXPORT BibleBook
{
    qint64 id = 0; // 1-39 Old Testament, 40-66 New Testament
    QString name;
    QString abbr;

    static BibleBook fromJson(simdjson::dom::element el);

    bool operator==(const BibleBook &) const = default;
};
