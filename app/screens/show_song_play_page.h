#pragma once

#include <QList>

#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"

class QWidget;

// Plays a list from an episode list screen: the play queue of the
// enclosing scopes (read once, not followed) gets the list and the chosen
// index, then its source: the programme when one is given, otherwise the
// album with its category (an absent category clears the queue's); then
// the player screen opens on top with autoPlay, so the chosen episode
// starts at once.
//
// Returns the player screen, or nullptr when context sits on no navigator
// (the queue is filled all the same).
QWidget *showSongPlayPage(QWidget *context, QList<Song> songs, int index,
    std::optional<Artist> artist = std::nullopt, std::optional<Album> album = std::nullopt,
    std::optional<AlbumCategory> albumCategory = std::nullopt);
