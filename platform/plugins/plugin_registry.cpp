/*
 * Keeps plug-ins in one process-wide list of key and owned object, in registration order; every
 * lookup scans it and returns the first match.
 */
#include "plugin_registry.h"

#include <stdexcept>

PluginRegistry &PluginRegistry::instance()
{
    // A function-local static, built on first call and destroyed at exit together with the
    // plug-ins it still owns.
    static PluginRegistry registry;
    return registry;
}

void PluginRegistry::registerPlugin(const QString &registrarKey, std::unique_ptr<QObject> plugin)
{
    for (auto &entry : m_entries) {
        if (entry.key == registrarKey) {
            // Replaced in place, so the key keeps its first position in find()'s order; assigning
            // destroys the earlier plug-in.
            entry.plugin = std::move(plugin);
            return;
        }
    }
    m_entries.push_back({registrarKey, std::move(plugin)});
}

void PluginRegistry::unregisterPlugin(const QString &registrarKey)
{
    std::erase_if(m_entries, [&](const Entry &e) { return e.key == registrarKey; });
}

void PluginRegistry::clear()
{
    m_entries.clear();
}

QStringList PluginRegistry::registrarKeys() const
{
    QStringList keys;
    for (const auto &entry : m_entries)
        keys << entry.key;
    return keys;
}

QObject *PluginRegistry::plugin(const QString &registrarKey) const
{
    for (const auto &entry : m_entries) {
        if (entry.key == registrarKey)
            return entry.plugin.get();
    }
    return nullptr;
}

void PluginRegistry::throwMissing(const char *interfaceName)
{
    throw std::runtime_error(std::string("no plug-in registered for ") + interfaceName);
}
