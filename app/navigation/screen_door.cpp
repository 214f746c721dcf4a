/*
 * Keeps one process-wide ScreenFactories table and opens screens from it. setFactories replaces
 * the whole table, and each open function hands its arguments to the matching member through the
 * shared open template. The template finds the navigator first, then the factory, calls the
 * factory and pushes the result. Callers get back the pushed page, or nullptr.
 */
#include "screen_door.h"

#include <QDebug>
#include <QWidget>

#include <utility>

#include "navigation/navigator.h"

namespace {

// A function-local static is built on first use, so opening a screen before setFactories finds
// only empty members.
ScreenFactories &table()
{
    static ScreenFactories factories;
    return factories;
}

// The navigator is looked for first: a screen is made only once there is a
// stack to put it on.
template <typename Factory, typename... Args>
QWidget *open(const QWidget *from, const char *what, const Factory &factory, const Args &...args)
{
    Navigator *navigator = Navigator::of(from);
    if (!navigator) {
        qDebug("open %s: not on a navigator", what);
        return nullptr;
    }
    // An empty std::function tests false, which is how a screen the composition root left out is
    // told apart.
    if (!factory) {
        qWarning("open %s: no screen registered", what);
        return nullptr;
    }
    QWidget *page = factory(args...);
    // A factory that returns nullptr pushes nothing and logs nothing. The caller gets nullptr.
    if (!page)
        return nullptr;
    // The route has an empty name and always the standard transition.
    navigator->push(PageRoute { page, QString(), PageTransition::Standard });
    return page;
}

} // namespace

void ScreenDoor::setFactories(ScreenFactories factories)
{
    // The whole table is replaced, so any member the new table leaves empty stops that screen from
    // opening.
    table() = std::move(factories);
}

const ScreenFactories &ScreenDoor::factories()
{
    return table();
}

QWidget *ScreenDoor::openPlayer(const QWidget *from, bool autoPlay)
{
    return open(from, "player", table().player, autoPlay);
}

QWidget *ScreenDoor::openAlbum(
    const QWidget *from, const Album &album, const std::optional<AlbumCategory> &category)
{
    return open(from, "album", table().album, album, category);
}

QWidget *ScreenDoor::openAlbumCategory(const QWidget *from, const AlbumCategory &category)
{
    return open(from, "album category", table().albumCategory, category);
}

QWidget *ScreenDoor::openArtist(const QWidget *from, const Artist &artist)
{
    // The log label reads "programme" for the artist screen, matching the screen's wording rather
    // than the member name.
    return open(from, "programme", table().artist, artist);
}

QWidget *ScreenDoor::openArchive(const QWidget *from, const Artist &artist)
{
    return open(from, "archive", table().archive, artist);
}

QWidget *ScreenDoor::openChapters(const QWidget *from, const BibleBook &book)
{
    return open(from, "chapters", table().chapters, book);
}

QWidget *ScreenDoor::openVerses(const QWidget *from, const BibleBook &book, const BibleChapter &chapter)
{
    return open(from, "verses", table().verses, book, chapter);
}

QWidget *ScreenDoor::openSearch(const QWidget *from)
{
    return open(from, "search", table().search);
}

QWidget *ScreenDoor::openTextPage(const QWidget *from, const Song &song)
{
    return open(from, "text page", table().textPage, song);
}
