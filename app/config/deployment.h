#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstddef>

#include "kesapp3_core_export.h"

struct DeploymentEntry
{
    const char *name;
    const char8_t *value;
};

// Values of the deployment file the app was built with (deploy/*.conf):
// setting defaults, the configuration host pool, the search host, the
// live-stream address, the legacy host roles and prefixes, the code tables.
class KESAPP3_CORE_EXPORT Deployment
{
public:
    // Throws std::out_of_range for a name the deployment does not define:
    // a missing value is a build fault, not something to guess at.
    static QString value(const char *name);
    static QStringList list(const char *name); // comma-separated value
    static bool has(const char *name);
    // Every entry in file order.
    static QList<QPair<QString, QString>> all();
};
