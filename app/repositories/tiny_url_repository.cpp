/*
 * Owns its TinyUrlDataProvider and awaits each of its two calls, moving the address in and passing
 * results and exceptions through unchanged.
 */
#include "tiny_url_repository.h"

#include "tiny_url_data_provider.h"

TinyUrlRepository::TinyUrlRepository()
    : m_provider(std::make_unique<TinyUrlDataProvider>())
{ }

TinyUrlRepository::~TinyUrlRepository() = default;

QCoro::Task<QString> TinyUrlRepository::fetchTinyUrlOnline(QString address)
{
    co_return co_await m_provider->fetchTinyUrlOnline(std::move(address));
}

QCoro::Task<std::optional<QString>> TinyUrlRepository::fetchTinyUrlCodeOnline(QString address)
{
    co_return co_await m_provider->fetchTinyUrlCodeOnline(std::move(address));
}
