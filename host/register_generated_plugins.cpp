#include "register_generated_plugins.h"

#include <QStandardPaths>

#include <memory>

#include "audio_session.h"
#include "plugin_registry.h"
#include "qt/audio/qt_audio_player_plugin.h"
#include "qt/desktop_url_launcher.h"
#include "qt/downloads_file_saver.h"
#include "qt/images/qt_network_image_cache.h"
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

    // 4: the file saver, into the downloads folder.
    registry.registerPlugin(QStringLiteral("FileSaverPlugin"), std::make_unique<DownloadsFileSaver>());

    // 5: standard folders.
    registry.registerPlugin(QStringLiteral("PathProviderPlugin"), std::make_unique<StandardPathProvider>());

    // 6: the share sheet.
    registry.registerPlugin(QStringLiteral("SharePlugin"), std::make_unique<DesktopShareSheet>());

    // 7: preferences, in the user's configuration folder.
    registry.registerPlugin(QStringLiteral("PreferencesPlugin"),
        std::make_unique<QSettingsPreferencesStore>(
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
            + QStringLiteral("/preferences.ini")));

    // 8: the network image cache. Its disk cache keeps its records in its
    // own files under the cache folder (from the path provider, 5), so no
    // separate database is registered.
    registry.registerPlugin(
        QStringLiteral("NetworkImageCachePlugin"), std::make_unique<QtNetworkImageCache>());

    // 9: links in the browser.
    registry.registerPlugin(QStringLiteral("UrlLauncherPlugin"), std::make_unique<DesktopUrlLauncher>());
}
