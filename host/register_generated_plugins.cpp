#include "register_generated_plugins.h"

#include <QStandardPaths>

#include <memory>

#include "audio_session.h"
#include "plugin_registry.h"
#include "qt/desktop_url_launcher.h"
#include "qt/qsettings_preferences_store.h"
#include "qt/standard_path_provider.h"

#if __has_include("qt/audio/qt_audio_player_plugin.h")
#include "qt/audio/qt_audio_player_plugin.h"
#define LUMORA_HAVE_AUDIO_PLAYER_PLUGIN 1
#endif
#if __has_include("qt/share/desktop_share_sheet.h")
#include "qt/share/desktop_share_sheet.h"
#define LUMORA_HAVE_SHARE_SHEET 1
#endif

void RegisterGeneratedPlugins(PluginRegistry &registry)
{
    // 1, 2: registered like on every platform; App does not call them here.
    registry.registerPlugin(QStringLiteral("AudioServicePlugin"), std::make_unique<AudioServicePlugin>());
    registry.registerPlugin(QStringLiteral("AudioSessionPlugin"), std::make_unique<AudioSessionPlugin>());

    // 3: the audio player.
#ifdef LUMORA_HAVE_AUDIO_PLAYER_PLUGIN
    registry.registerPlugin(QStringLiteral("AudioPlayerPlugin"), std::make_unique<QtAudioPlayerPlugin>());
#endif

    // 4: the file saver (downloads) registers here once it exists.

    // 5: standard folders.
    registry.registerPlugin(QStringLiteral("PathProviderPlugin"), std::make_unique<StandardPathProvider>());

    // 6: the share sheet.
#ifdef LUMORA_HAVE_SHARE_SHEET
    registry.registerPlugin(QStringLiteral("SharePlugin"), std::make_unique<DesktopShareSheet>());
#endif

    // 7: preferences, in the user's configuration folder.
    registry.registerPlugin(QStringLiteral("PreferencesPlugin"),
        std::make_unique<QSettingsPreferencesStore>(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/preferences.ini")));

    // 8: the database of the image cache registers here once it exists.

    // 9: links in the browser.
    registry.registerPlugin(QStringLiteral("UrlLauncherPlugin"), std::make_unique<DesktopUrlLauncher>());
}
