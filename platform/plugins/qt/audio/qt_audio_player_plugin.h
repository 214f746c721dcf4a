/*
 * Keeps no state of its own: each createPlayer call builds a separate player, owned by the given
 * parent when one is passed.
 */
#pragma once

#include "audio_player.h"
#include "platform_export.h"

// Creates players on QtMultimedia.
class LUMORA_PLATFORM_EXPORT QtAudioPlayerPlugin : public AudioPlayerPlugin
{
    Q_OBJECT
public:
    using AudioPlayerPlugin::AudioPlayerPlugin;
    AudioPlayer *createPlayer(QObject *parent) override;
};
