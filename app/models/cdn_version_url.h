#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <simdjson.h>

#include "kesapp3_core_export.h"

// One configuration host of the pool and how often the start-up sequence
// failed while it was the current one.
struct KESAPP3_CORE_EXPORT CdnVersionUrl
{
    QString url; // host, optionally with a path prefix, no scheme
    qint64 failedCount = 0;

    // Throws JsonFormatError unless el is an object with an integer
    // "failedCount" and a text "url".
    static CdnVersionUrl fromJson(simdjson::dom::element el);

    // {"failedCount":N,"url":"..."}: members in this order, compact.
    QByteArray toJson() const;
    // A JSON array of toJson() objects, in list order.
    static QByteArray toJsonList(const QList<CdnVersionUrl> &list);

    bool operator==(const CdnVersionUrl &) const = default;
};
