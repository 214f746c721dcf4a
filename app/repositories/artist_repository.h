#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist.h"
#include "repositories/artist_data_provider.h"

class KESAPP3_CORE_EXPORT ArtistRepository
{
public:
    explicit ArtistRepository(
        std::unique_ptr<ArtistDataProvider> provider = std::make_unique<ArtistDataProvider>());

    // Category 99 is the daily updates: the date programmes of the last 30
    // days, without a request. Any other: the listed programmes of that
    // category, ordered by `sort`.
    QCoro::Task<QList<Artist>> getArtistsByCategoryId(qint64 categoryId);
    QCoro::Task<QList<Artist>> fetchArtistByNameOnline(QString shortName);

private:
    std::unique_ptr<ArtistDataProvider> m_provider;
};
