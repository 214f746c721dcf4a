#pragma once

#include <QObject>
#include <QString>

#include <optional>

#include "platform_core_export.h"

// Key-value preferences. A written value is readable at once; persisting it
// happens in the background.
class LUMORA_PLATFORM_CORE_EXPORT PreferencesStore : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool containsKey(const QString &key) const = 0;
    virtual std::optional<QString> getString(const QString &key) const = 0;
    // Absent when the key is missing or does not hold an integer.
    virtual std::optional<qint64> getInt(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setInt(const QString &key, qint64 value) = 0;
    virtual void remove(const QString &key) = 0;
};
