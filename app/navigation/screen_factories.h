#pragma once

#include <functional>
#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "models/song.h"

class QWidget;

// How each screen another one opens is made. The composition root fills
// the table at start, so no screen needs the class of the screen it opens.
// An empty member is a screen that cannot be opened.
struct ScreenFactories
{
    // The player; autoPlay starts the queue's current entry.
    std::function<QWidget *(bool autoPlay)> player;
    // An album's episodes; the category it was reached through, if any.
    std::function<QWidget *(const Album &album, const std::optional<AlbumCategory> &category)> album;
    // The albums of one category.
    std::function<QWidget *(const AlbumCategory &category)> albumCategory;
    // A programme's episodes.
    std::function<QWidget *(const Artist &artist)> artist;
    // A programme's archive of past albums.
    std::function<QWidget *(const Artist &artist)> archive;
    // The chapters of a Bible book.
    std::function<QWidget *(const BibleBook &book)> chapters;
    // The verses of a chapter.
    std::function<QWidget *(const BibleBook &book, const BibleChapter &chapter)> verses;
    std::function<QWidget *()> search;
    // An episode's text.
    std::function<QWidget *(const Song &song)> textPage;
};
