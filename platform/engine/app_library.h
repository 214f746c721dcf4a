#pragma once

#include <QString>

#include "app_entry.h"
#include "platform_export.h"

// Finds and loads libApp at run time and resolves its entry. The library is
// never unloaded: App's widgets and objects live until the process ends.
class LUMORA_PLATFORM_EXPORT AppLibrary
{
public:
    struct LoadResult
    {
        AppEntryFunction entry = nullptr; // null on failure
        QString error; // set on failure
    };

    // <directory of the executable>/<library folder of the install>/libApp.so
    // (lib/lumora, or lib/<multiarch>/lumora), falling back to
    // <directory of the executable>/../lib/libApp.so in the build tree.
    static QString defaultPath();
    // defaultPath(), unless the test suites point LUMORA_APP_LIBRARY elsewhere.
    static QString resolvePath();
    static LoadResult load(const QString &path);
};
