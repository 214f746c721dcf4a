/*
 * Keeps the type-keyed registry of Scope objects. provideErased stores entries. Each lookup builds
 * a chain of scopes: the nearest first, then outward, then the root, each listed once and ended
 * ones left out. locate asks each scope in that chain through instanceOf. instanceOf runs a lazy
 * factory at most once at a time per type and keeps what it makes. The root is one process-wide
 * guarded pointer, which the root's destructor clears.
 */
#include "scope.h"

#include <QPointer>

#include <algorithm>
#include <cstdlib>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define LUMORA_HAS_CXXABI 1
#endif

namespace {
// The QPointer turns null by itself once the root Scope is deleted, so root() never hands out a
// dangling pointer.
QPointer<Scope> &rootScope()
{
    static QPointer<Scope> root;
    return root;
}

// Skips null pointers, ended scopes and scopes already listed, so a scope reached both as an
// ancestor and as a child keeps only its nearest position.
void addOnce(std::vector<Scope *> &chain, Scope *scope)
{
    if (scope && !scope->hasEnded() && std::find(chain.begin(), chain.end(), scope) == chain.end())
        chain.push_back(scope);
}

// Every scope at or above start: an ancestor that is a scope itself, and
// the scopes among each ancestor's children (they sit above that
// ancestor's subtree), nearest first, then the root.
void collectOutward(const QObject *start, std::vector<Scope *> &chain)
{
    for (const QObject *o = start; o; o = o->parent()) {
        addOnce(chain, qobject_cast<Scope *>(const_cast<QObject *>(o)));
        for (QObject *child : o->children())
            addOnce(chain, qobject_cast<Scope *>(child));
    }
    addOnce(chain, rootScope());
}

} // namespace

ScopeLookupError::ScopeLookupError(const std::string &typeName)
    : std::logic_error("no enclosing scope provides " + typeName)
    , m_typeName(typeName)
{ }

ScopeLookupError::~ScopeLookupError() = default;

Scope::Scope(QObject *parent)
    : QObject(parent)
{ }

Scope::~Scope()
{
    // end() runs here, before QObject deletes the children, so disposers still see a live object
    // tree. Calling end() again finds no entries and disposes nothing.
    end();
    if (rootScope() == this)
        rootScope() = nullptr;
}

void Scope::end()
{
    m_ended = true;
    // Taken out first: a disposer that looks something up goes past this
    // scope instead of into a map being torn down.
    auto entries = std::move(m_entries);
    // A moved-from map is valid but in an unspecified state; clear() makes it certainly empty.
    m_entries.clear();
    for (auto &[type, entry] : entries) {
        if (entry.instance && entry.dispose)
            entry.dispose(entry.instance.get());
    }
}

void Scope::provideErased(std::type_index type, Entry entry)
{
    if (m_ended)
        throw std::logic_error("providing " + typeName(type) + " into a scope that has ended");
    // Providing the same type again replaces the old entry without running its disposer.
    m_entries[type] = std::move(entry);
}

std::shared_ptr<void> Scope::instanceOf(std::type_index type, bool &found)
{
    auto it = m_entries.find(type);
    found = it != m_entries.end();
    if (!found)
        return nullptr;
    // A value entry answers with its stored instance, even a null one, and found stays true, so
    // outer scopes are not asked.
    if (it->second.instance || !it->second.create)
        return it->second.instance;

    // Throws when the chain of factories comes back to a type whose factory in this scope is still
    // running, instead of recursing without end.
    if (std::find(m_creating.begin(), m_creating.end(), type) != m_creating.end())
        throw std::logic_error("the factory of " + typeName(type) + " looks up " + typeName(type));
    // A copy: the factory may replace the entry or end the scope.
    const auto create = it->second.create;
    m_creating.push_back(type);
    std::shared_ptr<void> made;
    try {
        made = create();
    } catch (...) {
        // The type is removed before rethrowing, so a later lookup can call the factory again.
        std::erase(m_creating, type);
        throw;
    }
    std::erase(m_creating, type);

    // The entry is looked up again because the factory may have ended the scope or replaced the
    // entry. With no entry left, the made object is returned but not kept, and no disposer runs
    // for it. An instance stored meanwhile wins over made.
    auto again = m_entries.find(type);
    if (again == m_entries.end())
        return made;
    if (!again->second.instance)
        again->second.instance = std::move(made);
    return again->second.instance;
}

std::vector<Scope *> Scope::chainFromScope(Scope *scope)
{
    std::vector<Scope *> chain;
    addOnce(chain, scope);
    // A scope without a parent gets itself and then the root.
    collectOutward(scope->parent(), chain);
    return chain;
}

std::vector<Scope *> Scope::chainFromObject(const QObject *obj)
{
    std::vector<Scope *> chain;
    collectOutward(obj, chain);
    return chain;
}

std::shared_ptr<void> Scope::locate(const std::vector<Scope *> &chain, std::type_index type, bool &found)
{
    for (Scope *scope : chain) {
        auto instance = scope->instanceOf(type, found);
        // The first scope that has an entry answers, even when its instance is null.
        if (found)
            return instance;
    }
    return nullptr;
}

std::shared_ptr<void> Scope::find(const std::vector<Scope *> &chain, std::type_index type)
{
    bool found = false;
    // Returns null both when no scope has an entry and when the entry found holds null.
    return locate(chain, type, found);
}

std::shared_ptr<void> Scope::require(const std::vector<Scope *> &chain, std::type_index type)
{
    bool found = false;
    auto instance = locate(chain, type, found);
    if (!found)
        throw ScopeLookupError(typeName(type));
    return instance;
}

Scope *Scope::of(const QObject *obj)
{
    // Unlike the lookup chains, this returns the first scope it finds even when that scope has
    // ended.
    for (const QObject *o = obj; o; o = o->parent()) {
        if (auto *scope = qobject_cast<Scope *>(const_cast<QObject *>(o)))
            return scope;
        for (QObject *child : o->children()) {
            if (auto *scope = qobject_cast<Scope *>(child))
                return scope;
        }
    }
    return rootScope();
}

void Scope::setRoot(Scope *scope)
{
    rootScope() = scope;
}

Scope *Scope::root()
{
    return rootScope();
}

std::string Scope::typeName(std::type_index type)
{
#ifdef LUMORA_HAS_CXXABI
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so std::free releases it. A nonzero status
    // falls back to the raw implementation name.
    std::unique_ptr<char, void (*)(void *)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && name)
        return name.get();
#endif
    return type.name();
}
