/*
 * Declares an abstract QObject interface that returns the session's standard folder paths as
 * strings; implementations decide the paths.
 */
#pragma once

#include <QObject>
#include <QString>

#include "platform_core_export.h"

// Standard folders of the user's session.
class LUMORA_PLATFORM_CORE_EXPORT PathProvider : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QString downloadsDirectory() const = 0;
    virtual QString cacheDirectory() const = 0;
    virtual QString dataDirectory() const = 0;
};
