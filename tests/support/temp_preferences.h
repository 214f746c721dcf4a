#pragma once

#include <QTemporaryDir>

#include <memory>

#include "plugin_registry.h"
#include "qt/qsettings_preferences_store.h"

// Registers a real preferences store on a fresh INI file in dir; the
// registry owns it. Returns it for direct reads, or nullptr.
inline QSettingsPreferencesStore *registerTempPreferences(const QTemporaryDir &dir)
{
    if (!dir.isValid())
        return nullptr;
    auto store = std::make_unique<QSettingsPreferencesStore>(dir.filePath("preferences.ini"));
    auto *raw = store.get();
    PluginRegistry::instance().registerPlugin("PreferencesPlugin", std::move(store));
    return raw;
}
