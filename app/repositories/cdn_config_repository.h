/*
 * The provider type is only forward-declared here, so the destructor is defined in the .cpp, where
 * unique_ptr can destroy the complete type.
 */
#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"

class CdnConfigDataProvider;

// Forwards to its own configuration source.
class KESAPP3_CORE_EXPORT CdnConfigRepository
{
public:
    CdnConfigRepository();
    explicit CdnConfigRepository(std::unique_ptr<CdnConfigDataProvider> provider);
    ~CdnConfigRepository();

    QCoro::Task<> seedCdnVersionUrlPool();
    QCoro::Task<> fetchCdnConfigOnline();
    QCoro::Task<> updateCdnVersionUrls();

private:
    std::unique_ptr<CdnConfigDataProvider> m_provider;
};
