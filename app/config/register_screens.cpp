/*
 * Fills one ScreenFactories record with a lambda per screen kind and hands the whole record to
 * ScreenDoor in a single call. Each lambda allocates a new widget and returns it as a plain
 * QWidget pointer. The lambdas capture nothing, so they depend only on their arguments.
 */
#include "register_screens.h"

#include <utility>

#include "navigation/screen_door.h"
#include "page/player_page.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_detail_screen.h"
#include "screens/artist_detail_screen.h"
#include "screens/artist_past_screen.h"
#include "screens/bible_chapter_screen.h"
#include "screens/bible_verse_screen.h"
#include "screens/song_html_text_page.h"
#include "search/view/search_page.h"

void registerScreenFactories()
{
    ScreenFactories factories;
    // autoPlay goes straight to PlayPage's constructor; the factory adds no logic of its own.
    factories.player = [](bool autoPlay) -> QWidget * { return new PlayPage(autoPlay); };
    // The category is optional. A caller without one passes std::nullopt, and the screen receives
    // exactly what was passed.
    factories.album = [](const Album &album, const std::optional<AlbumCategory> &category) -> QWidget * {
        return new AlbumDetailScreen(album, category);
    };
    factories.albumCategory = [](const AlbumCategory &category) -> QWidget * {
        return new AlbumCategoryDetailSliverScreen(category);
    };
    factories.artist = [](const Artist &artist) -> QWidget * { return new ArtistDetailScreen(artist); };
    factories.archive = [](const Artist &artist) -> QWidget * { return new ArtistPastScreen(artist); };
    factories.chapters = [](const BibleBook &book) -> QWidget * { return new BibleChapterScreen(book); };
    factories.verses = [](const BibleBook &book, const BibleChapter &chapter) -> QWidget * {
        return new BibleVerseScreen(book, chapter);
    };
    factories.search = []() -> QWidget * { return new SearchPage; };
    factories.textPage = [](const Song &song) -> QWidget * { return new SongHtmlTextPage(song); };
    // Moved into the door, which holds the lambdas from here on; the local record is not used
    // again.
    ScreenDoor::setFactories(std::move(factories));
}
