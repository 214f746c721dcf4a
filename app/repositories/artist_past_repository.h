/*
 * Declares a repository that owns an archive data provider, a fresh one by default or another one
 * passed in, and hands archive requests to it.
 */
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/artist_past.h"
#include "repositories/artist_past_data_provider.h"

class KESAPP3_CORE_EXPORT ArtistPastRepository
{
public:
    explicit ArtistPastRepository(
        std::unique_ptr<ArtistPastDataProvider> provider = std::make_unique<ArtistPastDataProvider>());

    /* When the provider's parse yields no list, the awaited result is an empty list rather than an
       error. */
    QCoro::Task<QList<ArtistPast>> getArtistPasts(QString shortName);

private:
    std::unique_ptr<ArtistPastDataProvider> m_provider;
};
