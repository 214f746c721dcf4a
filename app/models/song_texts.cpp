/*
 * Turns a Song's optional fields into the words, file names and share contents that the rows, the
 * queue, the player screen and the share sheet show. The row functions check fields with hasText,
 * so an empty string counts as missing. The player functions use value_or, so an empty field is
 * kept as it is. The functions build on each other: title falls back to programmeAndDate,
 * albumRowTitle and the queue functions reuse title, and the download names start from these
 * texts. Cover addresses come from imageHostUrl with the given CDN settings.
 */
#include "song_texts.h"

#include <QStringList>

#include "utils/image_host.h"

namespace SongTexts {

namespace {

// A field counts only when it is present and not empty; both nullopt and "" give false.
bool hasText(const std::optional<QString> &s)
{
    return s && !s->isEmpty();
}

QString imageUrl(const CdnSettings &cdn, const QString &name)
{
    return imageHostUrl(name, cdn);
}

QString mp3(const QString &base)
{
    return base + QStringLiteral(".mp3");
}

} // namespace

// Example: artistName "X" and time "Y" give "X-Y". An empty time gives "X". Both missing give "".
QString programmeAndDate(const Song &song)
{
    QStringList parts;
    if (hasText(song.artistName))
        parts << *song.artistName;
    if (hasText(song.time))
        parts << *song.time;
    return parts.join(QLatin1Char('-'));
}

QString title(const Song &song)
{
    return hasText(song.title) ? *song.title : programmeAndDate(song);
}

// A present artistId, even 0, marks a programme episode and gives the two-line form. The other
// checks only run without one.
QString albumRowTitle(const Song &song)
{
    if (song.artistId)
        return title(song);
    if (hasText(song.title))
        return *song.title;
    if (hasText(song.albumtitle))
        return *song.albumtitle;
    return song.albumName.value_or(QString());
}

// nullopt rather than "" tells the row to draw one line. A programme episode with neither part
// gives "", which is still two lines.
std::optional<QString> albumRowSubtitle(const Song &song)
{
    if (!song.artistId)
        return std::nullopt;
    return programmeAndDate(song);
}

QString queueTitle(const Song &song, bool programmeQueue)
{
    // Either the queue kind or the entry's own artistId picks the programme form. This matches
    // queueSubtitle, so the two lines always come from the same branch.
    return programmeQueue || song.artistId ? title(song) : playerTitle(song);
}

QString queueSubtitle(const Song &song, bool programmeQueue)
{
    return programmeQueue || song.artistId ? programmeAndDate(song) : QString();
}

QString playerTitle(const Song &song)
{
    // A present but empty title gives "" even when an album title exists, which is the player's
    // as-given rule.
    return song.title.value_or(song.albumtitle.value_or(QString()));
}

QString playerSubtitle(const Song &song)
{
    // Only the speaker is checked with hasText. A present but empty time still adds the dash,
    // giving "X-".
    if (hasText(song.artistName))
        return song.time ? *song.artistName + QLatin1Char('-') + *song.time : *song.artistName;
    return song.albumName.value_or(QString());
}

QString downloadFileName(const Song &song)
{
    // Example: no speaker or time, no title, id 42 gives "42.mp3". Id 0 gives "0.mp3".
    QString base = programmeAndDate(song);
    if (base.isEmpty())
        base = hasText(song.title) ? *song.title : QString::number(song.id);
    return mp3(base);
}

QString albumDownloadFileName(const Song &song)
{
    // Trimming makes an album title of only spaces count as empty. For a programme episode the
    // second fallback can be "artistName-time", because albumRowTitle reuses title.
    QString base = song.albumtitle.value_or(QString()).trimmed();
    if (base.isEmpty())
        base = albumRowTitle(song).trimmed();
    if (base.isEmpty())
        base = QString::number(song.id);
    return mp3(base);
}

Share programmeRowShare(const Song &song, const Artist &artist, const CdnSettings &cdn)
{
    Share share { title(song), programmeAndDate(song), std::nullopt };
    // An empty avatarSq string is skipped, so the programme cover can still be used.
    if (hasText(song.avatarSq))
        share.poster = song.avatarSq;
    else if (artist.artMedium)
        share.poster = programmeCoverUrl(artist, cdn);
    return share;
}

Share albumRowShare(const Song &song, const std::optional<AlbumCategory> &category, const CdnSettings &cdn)
{
    Share share;
    share.author = hasText(song.title) ? *song.title : song.albumtitle.value_or(QString());
    share.name = song.albumtitle.value_or(QString());
    // Without a category, poster stays nullopt and the share has no picture.
    if (category)
        share.poster = imageUrl(cdn, category->image);
    return share;
}

Share playerProgrammeShare(const Song &song, const Artist &artist, const CdnSettings &cdn)
{
    const QString time = song.time.value_or(QString());
    Share share;
    // The nested value_or builds both fallbacks eagerly, but a present title wins even when it is
    // empty.
    share.author = song.title.value_or(song.artistName.value_or(QStringLiteral("-") + time));
    // Without a date the name is the speaker alone, as in the subtitle.
    share.name = song.artistName ? (song.time ? *song.artistName + QLatin1Char('-') + time : *song.artistName)
                                 : QString();
    // poster is always set here. The programme cover is built even when the episode's own picture
    // is used.
    share.poster = song.avatarSq.value_or(programmeCoverUrl(artist, cdn));
    return share;
}

Share playerAlbumShare(const Song &song, const std::optional<AlbumCategory> &category, const CdnSettings &cdn)
{
    // Unlike albumRowShare, this always has a poster, because albumCoverUrl falls back to the
    // default cover.
    return Share { playerTitle(song), song.albumtitle.value_or(QString()), albumCoverUrl(category, cdn) };
}

QString programmeCoverUrl(const Artist &artist, const CdnSettings &cdn)
{
    // Example: shortName "abc" gives the image-host address of "abc.png".
    return imageUrl(cdn, artist.shortName + QStringLiteral(".png"));
}

QString albumCoverUrl(const std::optional<AlbumCategory> &category, const CdnSettings &cdn)
{
    return imageUrl(cdn, category ? category->image : QStringLiteral("qvsn.png"));
}

} // namespace SongTexts
