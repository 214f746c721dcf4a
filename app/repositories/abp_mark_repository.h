#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/song.h"

class AbpMarkDataProvider;

// Forwards each mark to its own data provider.
class KESAPP3_CORE_EXPORT AbpMarkRepository
{
public:
    AbpMarkRepository();
    explicit AbpMarkRepository(std::unique_ptr<AbpMarkDataProvider> provider);
    ~AbpMarkRepository();

    QCoro::Task<> markAppOpened();
    QCoro::Task<> markAppShared();
    QCoro::Task<> markSongPlayed(Song song);
    QCoro::Task<> markSongShared(Song song);
    // Spelled with a capital letter, as the callers know it.
    QCoro::Task<> MarkSongDownloaded(Song song);

private:
    std::unique_ptr<AbpMarkDataProvider> m_provider;
};
