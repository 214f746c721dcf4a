#pragma once

class SongModel;

// Transport commands of the desktop (media keys, keyboard shortcuts). They
// go through the play queue's own operations, the ones the control strip
// uses, so played marks and wrap-around behave as they do there.
namespace PlaybackCommands {

// Whether the current entry is the audio the player holds: the address
// that was last started.
bool currentIsLoaded(const SongModel &model);

// Resumes what the player holds. When the current entry was never started
// (nothing has played yet, or the queue moved without starting it) it is
// started the way an opened player screen starts it, played mark included:
// resuming would only replay another episode or nothing at all.
void play(SongModel &model);
void pause(SongModel &model);
// Pauses while playing, plays otherwise.
void playPause(SongModel &model);

} // namespace PlaybackCommands
