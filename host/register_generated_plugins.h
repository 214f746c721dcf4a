#pragma once

class PluginRegistry;

// Registers the platform plug-ins App calls, each under its registrar key.
// It runs after the engine has started App: that is in time, because App
// reaches for a plug-in only from the event loop, never while its entry runs.
void RegisterGeneratedPlugins(PluginRegistry &registry);
