/*
 * Provides the chapter's verse processor, started with a FetchBibleVerse for this book and
 * chapter, and a SongBloc that is closed on teardown. The page is built last because its
 * constructor looks both of them up from the scope.
 */
#include "bible_verse_screen.h"

#include "blocs/bible_verse_bloc.h"
#include "blocs/song_bloc.h"
#include "screens/bible_verse_page.h"

BibleVerseScreen::BibleVerseScreen(const BibleBook &book, const BibleChapter &chapter, QWidget *parent)
    : BlocScreenBase(parent)
    , m_book(book)
    , m_chapter(chapter)
    , m_verseBloc(
          provideBloc(std::make_shared<BibleVerseBloc>(), FetchBibleVerse { book.id, chapter.zchapterid }))
    , m_songBloc(std::make_shared<SongBloc>())
{
    setObjectName(QStringLiteral("bibleVerseScreen"));
    // No first event: audio is asked for only on an edition choice.
    scope()->provideValue<SongBloc>(m_songBloc, [](SongBloc &bloc) { bloc.close(); });
    setPage(new BibleVersePage(m_book, m_chapter, this));
}

BibleVerseScreen::~BibleVerseScreen() = default;
