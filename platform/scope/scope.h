#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform_core_export.h"

// Long-lived objects reachable from every screen. A scope holds values and
// lazy factories by type; the first lookup of a lazy entry creates it, every
// later lookup returns the same instance. Screens find the scope through
// Scope::of(widget-or-object), which walks up the object tree.
class LUMORA_PLATFORM_CORE_EXPORT Scope : public QObject
{
    Q_OBJECT
public:
    explicit Scope(QObject *parent = nullptr);
    ~Scope() override;

    template<typename T>
    void provideValue(std::shared_ptr<T> value)
    {
        m_entries[std::type_index(typeid(T))] = Entry{std::move(value), {}, {}};
    }

    // dispose runs when the scope ends, only for an instance that was made.
    template<typename T>
    void provideLazy(std::function<std::shared_ptr<T>()> create,
                     std::function<void(T &)> dispose = {})
    {
        Entry entry;
        entry.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
        if (dispose)
            entry.dispose = [dispose = std::move(dispose)](void *p) { dispose(*static_cast<T *>(p)); };
        m_entries[std::type_index(typeid(T))] = std::move(entry);
    }

    template<typename T>
    std::shared_ptr<T> lookup()
    {
        return std::static_pointer_cast<T>(lookupErased(std::type_index(typeid(T))));
    }

    template<typename T>
    bool isCreated() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    // Ends the scope: disposes what it created, drops every entry.
    void end();

    // Nearest scope above obj (obj itself included), or the application's
    // root scope when none is found; nullptr when there is none at all.
    static Scope *of(const QObject *obj);
    static void setRoot(Scope *scope);

private:
    std::shared_ptr<void> lookupErased(std::type_index type);

    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
        std::function<void(void *)> dispose;
    };
    std::unordered_map<std::type_index, Entry> m_entries;
};
