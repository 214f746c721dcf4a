#pragma once

#include <QString>

#include "platform_export.h"

class PluginRegistry;
class QWidget;

// What the engine hands to App's entry: the view App fills with its root
// widget, the plug-in registry the host fills, and the first route.
class LUMORA_PLATFORM_EXPORT EngineHost
{
public:
    virtual ~EngineHost();

    // The widget App's root goes into; it lives as long as the window.
    virtual QWidget *view() const = 0;
    // Reparents root into the view and lets it fill the view.
    virtual void setRootWidget(QWidget *root) = 0;
    virtual PluginRegistry &pluginRegistry() const = 0;
    virtual QString initialRoute() const = 0;
    // Lets the entry explain a failure before it returns non-zero.
    virtual void reportError(const QString &message) = 0;
};
