#pragma once

#include "blocs/bible_book_bloc.h"
#include "widgets/bloc_screen.h"

// The books of one testament as a grid of tiles: the home screen's Bible
// tab shows one for each testament. It has no bar of its own.
class BibleBookScreen : public BlocScreen<BibleBookBloc>
{
    Q_OBJECT
public:
    // newTestament false: the books with id below 40; true: from 40 on.
    explicit BibleBookScreen(bool newTestament, QWidget *parent = nullptr);
    ~BibleBookScreen() override;

    bool newTestament() const { return m_newTestament; }

private:
    const bool m_newTestament;
};
