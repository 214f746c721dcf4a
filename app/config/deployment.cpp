/*
 * Looks up build-time deployment values by name in an external table of name and UTF-8 value
 * pairs. value throws for unknown names, has only tests presence, list splits a value on commas,
 * and all copies every entry in table order.
 */
#include "deployment.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace deployment_data {
// The table and its count are defined in another translation unit, and entryCount bounds every
// scan.
extern const DeploymentEntry entries[];
extern const std::size_t entryCount;
} // namespace deployment_data

namespace {
// A linear scan with exact, case-sensitive matching. The first entry wins if a name repeats, and
// nullptr means the name is absent.
const DeploymentEntry *findEntry(const char *name)
{
    for (std::size_t i = 0; i < deployment_data::entryCount; ++i) {
        if (std::strcmp(deployment_data::entries[i].name, name) == 0)
            return &deployment_data::entries[i];
    }
    return nullptr;
}
QString text(const char8_t *s)
{
    // The char8_t data is reinterpreted as plain char so that QString::fromUtf8 can decode it.
    return QString::fromUtf8(reinterpret_cast<const char *>(s));
}
} // namespace

QString Deployment::value(const char *name)
{
    if (const auto *e = findEntry(name))
        return text(e->value);
    throw std::out_of_range(std::string("deployment value not defined: ") + name);
}

QStringList Deployment::list(const char *name)
{
    // Empty pieces are dropped, so "a,,b" gives two items and an empty value gives an empty list.
    // An undefined name still throws from value.
    return value(name).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool Deployment::has(const char *name)
{
    return findEntry(name) != nullptr;
}

QList<QPair<QString, QString>> Deployment::all()
{
    QList<QPair<QString, QString>> out;
    for (std::size_t i = 0; i < deployment_data::entryCount; ++i)
        out.append({QString::fromUtf8(deployment_data::entries[i].name), text(deployment_data::entries[i].value)});
    return out;
}
