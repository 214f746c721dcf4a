#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist_past.h"

class KESAPP3_CORE_EXPORT ArtistPastDataProvider
{
public:
    // A programme's archive, "<short name>_albums.json" on the catalogue host.
    QCoro::Task<QList<ArtistPast>> fetchArtistPastsOnline(QString shortName);
};
