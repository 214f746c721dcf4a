/*
 * Builds a new QtAudioPlayer on each call, owned by the given parent.
 */
#include "qt_audio_player_plugin.h"

#include "qt_audio_player.h"

AudioPlayer *QtAudioPlayerPlugin::createPlayer(QObject *parent)
{
    return new QtAudioPlayer(parent);
}
