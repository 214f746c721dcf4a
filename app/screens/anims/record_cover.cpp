/*
 * Picks the cover address and the hero tag for the record from what the SongModel is playing now.
 */
#include "record_cover.h"

#include "providers/song_model.h"
#include "utils/image_host.h"

QString albumCoverUrl(const std::optional<AlbumCategory> &category, const CdnSettings &cdn)
{
    // Without a category, a fixed image name is used.
    return imageHostUrl(category ? category->image : QStringLiteral("qvsn.png"), cdn);
}

QString programmeCoverUrl(const Artist &artist, const CdnSettings &cdn)
{
    return imageHostUrl(artist.shortName + QStringLiteral(".png"), cdn);
}

QString recordCoverUrl(const SongModel &model, const CdnSettings &cdn)
{
    const std::optional<Artist> &artist = model.currentArtist();
    if (!artist)
        return albumCoverUrl(model.currentAlbumCategory(), cdn);
    // A programme's episode uses its own square avatar first, else the image named after the
    // artist's short name.
    if (const std::optional<Song> song = model.currentSong(); song && song->avatarSq)
        return *song->avatarSq;
    return programmeCoverUrl(*artist, cdn);
}

QString recordHeroTag(const SongModel &model)
{
    // The tag is the artist's name, else the album's name, else the fixed "none".
    if (model.currentArtist())
        return model.currentArtist()->name;
    if (model.currentAlbum())
        return model.currentAlbum()->name;
    return QStringLiteral("none");
}
