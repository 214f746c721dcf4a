/*
 * Makes a screen of one testament's books by fetching with the testament flag and showing a
 * BibleBookPage that takes its bloc from this screen.
 */
#include "bible_book_screen.h"

#include <memory>

#include "screens/bible_book_page.h"

BibleBookScreen::BibleBookScreen(bool newTestament, QWidget *parent)
    : BlocScreen(std::make_shared<BibleBookBloc>(), FetchBibleBook { newTestament }, parent)
    , m_newTestament(newTestament)
{
    setObjectName(QStringLiteral("bibleBookScreen"));
    setPage(new BibleBookPage(this));
}

BibleBookScreen::~BibleBookScreen() = default;
