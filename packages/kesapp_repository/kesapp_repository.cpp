#include "kesapp_repository.h"

#include <QDebug>

namespace kesapp_repository {

KesappRepository::KesappRepository(std::shared_ptr<kesapp_api::KesappApiClient> apiClient)
    : m_apiClient(std::move(apiClient))
{ }

QCoro::Task<kesapp_api::Search> KesappRepository::search(QString term)
{
    if (!m_apiClient)
        throw SearchException();
    // The client stays alive for the whole call even if the repository is
    // dropped meanwhile.
    const std::shared_ptr<kesapp_api::KesappApiClient> client = m_apiClient;
    try {
        co_return co_await client->search(std::move(term));
    } catch (const kesapp_api::KesappApiException &e) {
        qDebug() << "search failed:" << e.what();
        throw SearchException();
    }
}

} // namespace kesapp_repository
