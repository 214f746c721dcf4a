/*
 * Builds play-queue cover addresses on the image host, and the record's shared-element tag, each
 * read afresh from SongModel's current programme, episode and album category.
 */
#include "record_cover.h"

#include "providers/song_model.h"

namespace {

QString imageUrl(const CdnSettings &cdn, const QString &name)
{
    return QStringLiteral("https://") + cdn.img + QLatin1Char('/') + name;
}

} // namespace

QString albumCoverUrl(const std::optional<AlbumCategory> &category, const CdnSettings &cdn)
{
    return category ? imageUrl(cdn, category->image) : imageUrl(cdn, QStringLiteral("qvsn.png"));
}

QString programmeCoverUrl(const Artist &artist, const CdnSettings &cdn)
{
    return imageUrl(cdn, artist.shortName + QStringLiteral(".png"));
}

QString recordCoverUrl(const SongModel &model, const CdnSettings &cdn)
{
    const std::optional<Artist> &artist = model.currentArtist();
    // No programme means an album-style queue, so the episode's own picture is never looked at on
    // this path.
    if (!artist)
        return albumCoverUrl(model.currentAlbumCategory(), cdn);
    // An episode picture wins only when present, and it is returned as stored rather than placed
    // on the image host.
    if (const std::optional<Song> song = model.currentSong(); song && song->avatarSq)
        return *song->avatarSq;
    return programmeCoverUrl(*artist, cdn);
}

QString recordHeroTag(const SongModel &model)
{
    if (model.currentArtist())
        return model.currentArtist()->name;
    if (model.currentAlbum())
        return model.currentAlbum()->name;
    return QStringLiteral("none");
}
