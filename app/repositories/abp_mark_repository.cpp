/*
 * Passes each mark straight through to the owned data provider, moving the song along; nothing is
 * added or caught, so a failing mark reaches the caller.
 */
#include "abp_mark_repository.h"

#include "abp_mark_data_provider.h"

AbpMarkRepository::AbpMarkRepository()
    : AbpMarkRepository(std::make_unique<AbpMarkDataProvider>())
{ }

// provider must not be null: every mark dereferences it.
AbpMarkRepository::AbpMarkRepository(std::unique_ptr<AbpMarkDataProvider> provider)
    : m_provider(std::move(provider))
{ }

AbpMarkRepository::~AbpMarkRepository() = default;

QCoro::Task<> AbpMarkRepository::markAppOpened()
{
    co_await m_provider->markAppOpened();
}

QCoro::Task<> AbpMarkRepository::markAppShared()
{
    co_await m_provider->markAppShared();
}

QCoro::Task<> AbpMarkRepository::markSongPlayed(Song song)
{
    co_await m_provider->markSongPlayed(std::move(song));
}

QCoro::Task<> AbpMarkRepository::markSongShared(Song song)
{
    co_await m_provider->markSongShared(std::move(song));
}

QCoro::Task<> AbpMarkRepository::MarkSongDownloaded(Song song)
{
    co_await m_provider->markSongDownloaded(std::move(song));
}
