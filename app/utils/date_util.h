#pragma once

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

#include "kesapp3_core_export.h"
#include "models/artist.h"

// Weekday number (1 = Monday ... 7 = Sunday, as QDate::dayOfWeek counts)
// to its Chinese name.
KESAPP3_CORE_EXPORT const QMap<int, QString> &weeks();

// The Gregorian date as eight digits, e.g. 20240315.
KESAPP3_CORE_EXPORT QString formatYyyyMMdd(const QDate &date);

// The programme of one calendar day: id, name and short name are the date's
// eight digits (the id read as a number), the description is the weekday.
// Its id lies above 2000, so its episodes come from that day's official feed.
KESAPP3_CORE_EXPORT Artist makeDateArtist(const QDate &date);
