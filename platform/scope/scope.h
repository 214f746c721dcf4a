#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform_core_export.h"

// A lookup for a type that no enclosing scope provides: a wiring mistake,
// never a run-time condition, so it is a logic error that names the type.
class LUMORA_PLATFORM_CORE_EXPORT ScopeLookupError : public std::logic_error
{
public:
    explicit ScopeLookupError(const std::string &typeName);
    ~ScopeLookupError() override;
    const std::string &typeName() const { return m_typeName; }

private:
    std::string m_typeName;
};

// Objects provided above a subtree of widgets. A scope holds values and lazy
// factories by type; the first lookup of a lazy entry creates it, every
// later lookup returns the same instance.
//
// Lookups walk outward: the nearest scope first, then every scope above it
// in the object tree, then the application's root scope. A screen's own
// scope therefore adds to what the app provides and never hides it; an
// inner scope's entry shadows an outer one of the same type only. Scopes
// that have ended are skipped.
class LUMORA_PLATFORM_CORE_EXPORT Scope : public QObject
{
    Q_OBJECT
public:
    explicit Scope(QObject *parent = nullptr);
    ~Scope() override;

    // dispose runs when the scope ends.
    template <typename T> void provideValue(std::shared_ptr<T> value, std::function<void(T &)> dispose = {})
    {
        Entry entry;
        entry.instance = std::move(value);
        entry.dispose = eraseDispose(std::move(dispose));
        provideErased(std::type_index(typeid(T)), std::move(entry));
    }

    // dispose runs when the scope ends, only for an instance that was made.
    template <typename T>
    void provideLazy(std::function<std::shared_ptr<T>()> create, std::function<void(T &)> dispose = {})
    {
        Entry entry;
        entry.create = [create = std::move(create)]() -> std::shared_ptr<void> { return create(); };
        entry.dispose = eraseDispose(std::move(dispose));
        provideErased(std::type_index(typeid(T)), std::move(entry));
    }

    // From this scope outward. Throws ScopeLookupError when no scope
    // provides T; errors of a lazy factory pass through unchanged.
    template <typename T> std::shared_ptr<T> lookup()
    {
        return std::static_pointer_cast<T>(require(chainFromScope(this), std::type_index(typeid(T))));
    }
    // nullptr when no scope provides T, for callers to whom T is optional.
    template <typename T> std::shared_ptr<T> tryLookup()
    {
        return std::static_pointer_cast<T>(find(chainFromScope(this), std::type_index(typeid(T))));
    }

    // From the scope nearest to obj (obj itself, or a scope child of obj or
    // of one of its ancestors) outward; obj may be nullptr (root only).
    template <typename T> static std::shared_ptr<T> lookupFrom(const QObject *obj)
    {
        return std::static_pointer_cast<T>(require(chainFromObject(obj), std::type_index(typeid(T))));
    }
    template <typename T> static std::shared_ptr<T> tryLookupFrom(const QObject *obj)
    {
        return std::static_pointer_cast<T>(find(chainFromObject(obj), std::type_index(typeid(T))));
    }

    // This scope alone: whether its entry for T has made its instance.
    template <typename T> bool isCreated() const
    {
        auto it = m_entries.find(std::type_index(typeid(T)));
        return it != m_entries.end() && it->second.instance != nullptr;
    }

    // Ends the scope: disposes what it holds, drops every entry; later
    // lookups pass over it and providing into it is an error.
    void end();
    bool hasEnded() const { return m_ended; }

    // Nearest scope above obj (obj itself included), or the application's
    // root scope when none is found; nullptr when there is none at all.
    // Its lookups walk outward like lookupFrom().
    static Scope *of(const QObject *obj);
    static void setRoot(Scope *scope);
    static Scope *root();

    // Readable name of a type for messages ("SongModel", not "9SongModel").
    static std::string typeName(std::type_index type);

private:
    struct Entry
    {
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> create;
        std::function<void(void *)> dispose;
    };

    template <typename T> static std::function<void(void *)> eraseDispose(std::function<void(T &)> dispose)
    {
        if (!dispose)
            return {};
        return [dispose = std::move(dispose)](void *p) { dispose(*static_cast<T *>(p)); };
    }

    void provideErased(std::type_index type, Entry entry);
    // The scopes a lookup asks, nearest first, the root last, each once.
    static std::vector<Scope *> chainFromScope(Scope *scope);
    static std::vector<Scope *> chainFromObject(const QObject *obj);
    static std::shared_ptr<void> find(const std::vector<Scope *> &chain, std::type_index type);
    static std::shared_ptr<void> require(const std::vector<Scope *> &chain, std::type_index type);
    static std::shared_ptr<void> locate(const std::vector<Scope *> &chain, std::type_index type, bool &found);
    // nullptr with found == false when this scope has no entry for type.
    std::shared_ptr<void> instanceOf(std::type_index type, bool &found);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_creating; // lazy entries whose factory is running
    bool m_ended = false;
};
