#pragma once

class PluginRegistry;

// Registers the platform plug-ins App calls, each under its registrar key.
void RegisterGeneratedPlugins(PluginRegistry &registry);
