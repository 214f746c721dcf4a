#pragma once

#include <QString>
#include <QWidget>

#include "models/bible_book.h"

class AppBarRecord;
class PageAppBar;
class BibleChapterGrid;
class StateView;

// The chapters of one book: a bar with the book's name and the small
// record, and below it the chapter numbers as a grid, loaded by the
// screen's processor (a spinner meanwhile, "Something went wrong" in red
// when they cannot be loaded). The columns follow the window's width.
class BibleChapterPage : public QWidget
{
    Q_OBJECT
public:
    static const QString errorText;

    explicit BibleChapterPage(BibleBook book, QWidget *parent = nullptr);
    ~BibleChapterPage() override;

    const BibleBook &book() const { return m_book; }
    PageAppBar *appBar() const { return m_bar; }
    AppBarRecord *record() const { return m_record; }
    StateView *states() const { return m_states; }
    BibleChapterGrid *grid() const { return m_grid; }

private:
    const BibleBook m_book;
    PageAppBar *m_bar = nullptr;
    AppBarRecord *m_record = nullptr;
    StateView *m_states = nullptr;
    BibleChapterGrid *m_grid = nullptr;
};
