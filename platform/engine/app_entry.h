#pragma once

class EngineHost;

// The one symbol the engine resolves in libApp. The entry builds App's root
// into the host's view and returns 0, or reports an error and returns
// non-zero.
using AppEntryFunction = int (*)(EngineHost *host);

inline constexpr const char kAppEntrySymbol[] = "lumora_app_entry";
inline constexpr const char kAppLibraryOverrideVariable[] = "LUMORA_APP_LIBRARY";
