#include "scope.h"

#include <QPointer>

#include <stdexcept>

namespace {
QPointer<Scope> &rootScope()
{
    static QPointer<Scope> root;
    return root;
}
} // namespace

Scope::Scope(QObject *parent)
    : QObject(parent)
{
}

Scope::~Scope()
{
    end();
    if (rootScope() == this)
        rootScope() = nullptr;
}

void Scope::end()
{
    for (auto &[type, entry] : m_entries) {
        if (entry.instance && entry.dispose)
            entry.dispose(entry.instance.get());
    }
    m_entries.clear();
}

std::shared_ptr<void> Scope::lookupErased(std::type_index type)
{
    auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw std::runtime_error(std::string("nothing provided for ") + type.name());
    Entry &entry = it->second;
    if (!entry.instance && entry.create)
        entry.instance = entry.create();
    return entry.instance;
}

Scope *Scope::of(const QObject *obj)
{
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
