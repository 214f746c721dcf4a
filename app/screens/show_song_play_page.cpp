#include "show_song_play_page.h"

#include <QWidget>

#include <memory>
#include <utility>

#include "navigation/screen_door.h"
#include "providers/song_model.h"
#include "scope/scope.h"

QWidget *showSongPlayPage(QWidget *context, QList<Song> songs, int index, std::optional<Artist> artist,
    std::optional<Album> album, std::optional<AlbumCategory> albumCategory)
{
    const std::shared_ptr<SongModel> model = Scope::lookupFrom<SongModel>(context);
    // The order the queue expects: list, index, then the source. Setting a
    // programme clears the album and the other way round.
    model->setSongs(std::move(songs));
    model->setCurrentIndex(index);
    if (artist) {
        model->setCurrentArtist(std::move(*artist));
    } else if (album) {
        model->setCurrentAlbum(std::move(*album));
        model->setCurrentAlbumCategory(std::move(albumCategory));
    }
    return ScreenDoor::openPlayer(context, true);
}
