#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist.h"

class KESAPP3_CORE_EXPORT ArtistDataProvider
{
public:
    // Every programme; fetched once per run when the list has content.
    QCoro::Task<QList<Artist>> fetchArtistsOnline();
    // The programmes with exactly this short name (empty when none has it).
    QCoro::Task<QList<Artist>> fetchArtistByNameOnline(QString shortName);
    // The date programmes of the last 30 days, today first. (The name is
    // older than the list's length.)
    QList<Artist> get90DayArtists() const;
    // The same, counted back from now.
    static QList<Artist> get90DayArtists(const QDateTime &now);
};
