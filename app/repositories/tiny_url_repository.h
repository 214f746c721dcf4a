/*
 * The provider is only forward-declared here, so construction and destruction are defined in the
 * .cpp, where unique_ptr sees the complete type.
 */
#pragma once

#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"

class TinyUrlDataProvider;

// Short links; forwards to its one data provider.
class KESAPP3_CORE_EXPORT TinyUrlRepository
{
public:
    TinyUrlRepository();
    ~TinyUrlRepository();

    QCoro::Task<QString> fetchTinyUrlOnline(QString address);
    QCoro::Task<std::optional<QString>> fetchTinyUrlCodeOnline(QString address);

private:
    std::unique_ptr<TinyUrlDataProvider> m_provider;
};
