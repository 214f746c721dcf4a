/*
 * Routes transport commands to the song model. Play resumes only when the model's loaded address
 * equals the current entry's path and otherwise starts the entry; playPause chooses by isPlaying.
 */
#include "playback_commands.h"

#include <QDebug>

#include <optional>

#include "providers/song_model.h"

namespace PlaybackCommands {

bool currentIsLoaded(const SongModel &model)
{
    const std::optional<Song> song = model.currentSong();
    // An absent address, or one left by a different entry, counts as not loaded.
    return song && model.url() && *model.url() == song->path;
}

void play(SongModel &model)
{
    const std::optional<Song> song = model.currentSong();
    if (!song) {
        qDebug() << "play: no current entry";
        return;
    }
    if (currentIsLoaded(model))
        model.resume();
    else
        model.play(*song);
}

void pause(SongModel &model)
{
    model.pause();
}

void playPause(SongModel &model)
{
    if (model.isPlaying())
        pause(model);
    else
        play(model);
}

} // namespace PlaybackCommands
