#pragma once

#include <QObject>

#include "platform_core_export.h"

// Background-audio service and audio-session plug-ins: registered by the
// host like on every platform, not called by App on the desktop.
class LUMORA_PLATFORM_CORE_EXPORT AudioServicePlugin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

class LUMORA_PLATFORM_CORE_EXPORT AudioSessionPlugin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};
