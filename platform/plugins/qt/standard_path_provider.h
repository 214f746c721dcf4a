#pragma once

#include "path_provider.h"
#include "platform_export.h"

// The user's standard folders, as the desktop session defines them.
class LUMORA_PLATFORM_EXPORT StandardPathProvider : public PathProvider
{
    Q_OBJECT
public:
    using PathProvider::PathProvider;

    QString downloadsDirectory() const override;
    QString cacheDirectory() const override;
    QString dataDirectory() const override;
};
