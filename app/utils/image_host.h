#pragma once

#include <QString>

#include "config/global_cdn_config.h"
#include "kesapp3_core_export.h"

// The address of a picture on the image host, by its file name there
// ("qvsn.png", a programme's "<short name>.png", a category's image).
KESAPP3_CORE_EXPORT QString imageHostUrl(
    const QString &name, const CdnSettings &cdn = GlobalCdnConfig::settings());
