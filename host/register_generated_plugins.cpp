#include "register_generated_plugins.h"

#include <QStandardPaths>

#include <memory>

#include "audio_session.h"
#include "plugin_registry.h"
#include "qt/audio/qt_audio_player_plugin.h"
#include "qt/desktop_url_launcher.h"
#include "qt/qsettings_preferences_store.h"
#include "qt/share/desktop_share_sheet.h"
#include "qt/standard_path_provider.h"

void RegisterGeneratedPlugins(PluginRegistry &registry)
{
    // 1, 2: registered like on every platform; App does not call them here.
    registry.registerPlugin(QStringLiteral("AudioServicePlugin"), std::make_unique<AudioServicePlugin>());
    registry.registerPlugin(QStringLiteral("AudioSessionPlugin"), std::make_unique<AudioSessionPlugin>());

    // 3: the audio player.
    registry.registerPlugin(QStringLiteral("AudioPlayerPlugin"), std::make_unique<QtAudioPlayerPlugin>());

    // 4: the file saver (downloads) registers here once it exists.

    // 5: standard folders.
    registry.registerPlugin(QStringLiteral("PathProviderPlugin"), std::make_unique<StandardPathProvider>());

    // 6: the share sheet.
    registry.registerPlugin(QStringLiteral("SharePlugin"), std::make_unique<DesktopShareSheet>());

    // 7: preferences, in the user's configuration folder.
    registry.registerPlugin(QStringLiteral("PreferencesPlugin"),
        std::make_unique<QSettingsPreferencesStore>(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/preferences.ini")));

    // 8: the database of the image cache registers here once it exists.

    // 9: links in the browser.
    registry.registerPlugin(QStringLiteral("UrlLauncherPlugin"), std::make_unique<DesktopUrlLauncher>());
}
