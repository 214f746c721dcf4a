/*
 * Opens one book's chapters by fetching them by the book's id and showing a BibleChapterPage.
 */
#include "bible_chapter_screen.h"

#include <memory>

#include "screens/bible_chapter_page.h"

BibleChapterScreen::BibleChapterScreen(const BibleBook &book, QWidget *parent)
    : BlocScreen(std::make_shared<BibleChapterBloc>(), FetchBibleChapter { book.id }, parent)
    , m_book(book)
{
    setObjectName(QStringLiteral("bibleChapterScreen"));
    // m_book is initialised before the body runs, so the page receives the stored copy.
    setPage(new BibleChapterPage(m_book, this));
}

BibleChapterScreen::~BibleChapterScreen() = default;
