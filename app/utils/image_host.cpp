/*
 * Joins https, the configured image host and the file name.
 */
#include "image_host.h"

QString imageHostUrl(const QString &name, const CdnSettings &cdn)
{
    return QStringLiteral("https://") + cdn.img + QLatin1Char('/') + name;
}
