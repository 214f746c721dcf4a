#pragma once

#include <memory>

#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "widgets/bloc_screen_base.h"

class BibleVerseBloc;
class SongBloc;

// One chapter's verses and its audio. The screen owns two processors for as
// long as it lives: the verse processor, asked for the chapter's verses at
// once, and an episode processor of its own that the page asks for the
// chapter's audio only when the user chooses an edition.
class BibleVerseScreen : public BlocScreenBase
{
    Q_OBJECT
public:
    BibleVerseScreen(const BibleBook &book, const BibleChapter &chapter, QWidget *parent = nullptr);
    ~BibleVerseScreen() override;

    const BibleBook &book() const { return m_book; }
    const BibleChapter &chapter() const { return m_chapter; }
    const std::shared_ptr<BibleVerseBloc> &verseBloc() const { return m_verseBloc; }
    const std::shared_ptr<SongBloc> &songBloc() const { return m_songBloc; }

private:
    const BibleBook m_book;
    const BibleChapter m_chapter;
    std::shared_ptr<BibleVerseBloc> m_verseBloc;
    std::shared_ptr<SongBloc> m_songBloc;
};
