#pragma once

#include <QObject>
#include <QUrl>

#include "platform_core_export.h"

// Opens an address in the system's browser or mail program.
class LUMORA_PLATFORM_CORE_EXPORT UrlLauncher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool canLaunch(const QUrl &url) const = 0;
    // False when the address was refused or nothing could open it.
    virtual bool launch(const QUrl &url) = 0;
};
