#pragma once

#include <optional>

#include "navigation/screen_factories.h"

class QWidget;

// The one way a screen opens another: each open function pushes the new
// screen, with the standard transition, onto the navigator that from sits
// on, and returns it. Nothing is made, and nullptr returned, when from is
// on no navigator or the screen has no factory; the missing factory is
// logged as a warning.
class ScreenDoor
{
public:
    static void setFactories(ScreenFactories factories);
    static const ScreenFactories &factories();

    static QWidget *openPlayer(const QWidget *from, bool autoPlay);
    static QWidget *openAlbum(
        const QWidget *from, const Album &album, const std::optional<AlbumCategory> &category = std::nullopt);
    static QWidget *openAlbumCategory(const QWidget *from, const AlbumCategory &category);
    static QWidget *openArtist(const QWidget *from, const Artist &artist);
    static QWidget *openArchive(const QWidget *from, const Artist &artist);
    static QWidget *openChapters(const QWidget *from, const BibleBook &book);
    static QWidget *openVerses(const QWidget *from, const BibleBook &book, const BibleChapter &chapter);
    static QWidget *openSearch(const QWidget *from);
    static QWidget *openTextPage(const QWidget *from, const Song &song);
};
