#pragma once

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/cdn_version_url.h"

class PreferencesStore;

// The configuration source: the host pool, the versioned remote
// configuration and the stored host settings. Every operation throws on
// failure; the caller decides what a failure means.
class KESAPP3_CORE_EXPORT CdnConfigDataProvider
{
public:
    // Writes the deployment's seven configuration hosts as the pool, unless
    // a pool (even an empty one) is stored already.
    QCoro::Task<> seedCdnVersionUrlPool();
    // Loads the stored settings, checks the remote version and, when it
    // changed, downloads the configuration, stores it and loads it.
    QCoro::Task<> fetchCdnConfigOnline();
    // Charges the current configuration host with a failure and makes the
    // least-failed other pool entry current for the next start.
    QCoro::Task<> updateCdnVersionUrls();
    // Copies every stored setting into GlobalCdnConfig; settings without a
    // stored value keep their present one.
    void updateglobalCdnConfigFromPref(PreferencesStore &store);
};

// Decodes the stored pool text: a JSON array of {"failedCount", "url"}
// objects, in array order. Throws JsonFormatError on anything else.
KESAPP3_CORE_EXPORT QList<CdnVersionUrl> parseCdnVersionUrl(const QString &text);
KESAPP3_CORE_EXPORT QList<CdnVersionUrl> parseCdnVersionUrl(const QByteArray &text);
