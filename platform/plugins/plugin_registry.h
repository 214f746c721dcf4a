#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

#include "platform_core_export.h"

// The one place where the host hands platform plug-ins to App. Plug-ins are
// registered under their registrar key, in order; App finds them by the
// interface it needs. Tests register fakes here and nowhere else.
class LUMORA_PLATFORM_CORE_EXPORT PluginRegistry
{
public:
    static PluginRegistry &instance();

    // Takes ownership. Registering a key again replaces the earlier plug-in.
    void registerPlugin(const QString &registrarKey, std::unique_ptr<QObject> plugin);
    void unregisterPlugin(const QString &registrarKey);
    void clear();

    QStringList registrarKeys() const;
    QObject *plugin(const QString &registrarKey) const;

    // First registered plug-in that implements T, or nullptr.
    template<typename T>
    T *find() const
    {
        for (const auto &entry : m_entries) {
            if (auto *p = qobject_cast<T *>(entry.plugin.get()))
                return p;
        }
        return nullptr;
    }

    // As find(), but a missing plug-in is a setup fault: it throws.
    template<typename T>
    T &require() const
    {
        if (auto *p = find<T>())
            return *p;
        throwMissing(T::staticMetaObject.className());
    }

private:
    [[noreturn]] static void throwMissing(const char *interfaceName);

    struct Entry
    {
        QString key;
        std::unique_ptr<QObject> plugin;
    };
    std::vector<Entry> m_entries;
};
