/*
 * Each folder request returns the writable location that QStandardPaths reports for downloads,
 * cache or per-application data. The result is an empty string when Qt cannot determine that
 * location.
 */
#include "standard_path_provider.h"

#include <QStandardPaths>

QString StandardPathProvider::downloadsDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QString StandardPathProvider::cacheDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

QString StandardPathProvider::dataDirectory() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
