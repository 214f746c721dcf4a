/*
 * Owns one CdnConfigDataProvider, either a default one or an injected one. It hands each of its
 * three calls straight to the provider, so the provider's exceptions reach the caller unchanged.
 */
#include "cdn_config_repository.h"

#include "cdn_config_data_provider.h"

CdnConfigRepository::CdnConfigRepository()
    : CdnConfigRepository(std::make_unique<CdnConfigDataProvider>())
{ }

CdnConfigRepository::CdnConfigRepository(std::unique_ptr<CdnConfigDataProvider> provider)
    : m_provider(std::move(provider))
{ }

CdnConfigRepository::~CdnConfigRepository() = default;

QCoro::Task<> CdnConfigRepository::seedCdnVersionUrlPool()
{
    co_await m_provider->seedCdnVersionUrlPool();
}

QCoro::Task<> CdnConfigRepository::fetchCdnConfigOnline()
{
    co_await m_provider->fetchCdnConfigOnline();
}

QCoro::Task<> CdnConfigRepository::updateCdnVersionUrls()
{
    co_await m_provider->updateCdnVersionUrls();
}
