#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"

// Records as the suites make them by hand: the fields a test is about, the
// others absent, as in a sparse catalogue entry. The stock programme, album
// and category are the ones the player suites fill their queues from.
namespace records {

// A copy of record with one change made to it.
template <typename Record, typename Change> Record with(Record record, Change &&change)
{
    std::forward<Change>(change)(record);
    return record;
}

// An episode: its id, a title when given, and its audio at path, by
// default https://media.localhost/audio/<id>.mp3.
inline Song song(qint64 id, std::optional<QString> title = std::nullopt, std::optional<QString> path = std::nullopt)
{
    Song s;
    s.id = id;
    s.title = std::move(title);
    s.path = path ? *path : QStringLiteral("https://media.localhost/audio/%1.mp3").arg(id);
    return s;
}

// n episodes with consecutive ids from firstId, each made by make(id).
template <typename Make> QList<Song> episodes(int n, Make &&make, qint64 firstId = 1)
{
    QList<Song> songs;
    songs.reserve(n);
    for (int i = 0; i < n; ++i)
        songs << make(firstId + i);
    return songs;
}

inline Artist programme(qint64 id = 5, const QString &name = QStringLiteral("真道讲台"),
    const QString &shortName = QStringLiteral("zdjt"))
{
    Artist a;
    a.id = id;
    a.name = name;
    a.shortName = shortName;
    return a;
}

// A programme as a catalogue list gives it: shown (sort 1), with its
// one-line description.
inline Artist listedProgramme(qint64 id, const QString &name, const QString &shortName, const QString &oneword)
{
    Artist a = programme(id, name, shortName);
    a.sort = 1;
    a.oneword = oneword;
    return a;
}

inline Album album(qint64 id = 30, const QString &name = QStringLiteral("恩典之路"), qint64 songCount = 0)
{
    Album a;
    a.id = id;
    a.name = name;
    a.songCount = songCount;
    return a;
}

// An album category with the given cover image.
inline AlbumCategory category(
    const QString &image, qint64 id = 2, const QString &name = QStringLiteral("查经"))
{
    return AlbumCategory { id, name, image };
}

} // namespace records
