#pragma once

#include "blocs/bible_chapter_bloc.h"
#include "models/bible_book.h"
#include "widgets/bloc_screen.h"

// The chapters of one book as a grid of chapter numbers.
class BibleChapterScreen : public BlocScreen<BibleChapterBloc>
{
    Q_OBJECT
public:
    explicit BibleChapterScreen(const BibleBook &book, QWidget *parent = nullptr);
    ~BibleChapterScreen() override;

    const BibleBook &book() const { return m_book; }

private:
    const BibleBook m_book;
};
