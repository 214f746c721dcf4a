#pragma once

#include <QObject>
#include <QRect>
#include <QString>

#include "platform_core_export.h"

// Hands a text to the desktop's share facility.
class LUMORA_PLATFORM_CORE_EXPORT ShareSheet : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // origin: the window rectangle the sheet is anchored to.
    virtual void share(const QString &text, const QString &subject, const QRect &origin) = 0;
};
