#pragma once

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp_api/kesapp_api_client.h"
#include "kesapp_api/search.h"
#include "kesapp_repository/search_exception.h"

namespace kesapp_repository {

// The search as the screens see it: one call, one kind of failure.
class KesappRepository
{
public:
    explicit KesappRepository(std::shared_ptr<kesapp_api::KesappApiClient> apiClient);

    const std::shared_ptr<kesapp_api::KesappApiClient> &apiClient() const { return m_apiClient; }

    // Throws SearchException for every error of the client.
    QCoro::Task<kesapp_api::Search> search(QString term);

private:
    std::shared_ptr<kesapp_api::KesappApiClient> m_apiClient;
};

} // namespace kesapp_repository
