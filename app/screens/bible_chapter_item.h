#pragma once

#include <QString>

#include "models/bible_book.h"
#include "models/bible_chapter.h"
#include "widgets/tappable_card.h"

class QLabel;
class QWidget;

// A chapter tile of the chapter grid: a card, tappable as a whole, with the
// chapter number centred. A tap opens the chapter's verses.
class BibleChapterItem : public TappableCard
{
    Q_OBJECT
public:
    explicit BibleChapterItem(QWidget *parent = nullptr);
    ~BibleChapterItem() override;

    // Shows another chapter (of book) in this tile.
    void bind(BibleBook book, BibleChapter chapter);
    const BibleBook &book() const { return m_book; }
    const BibleChapter &chapter() const { return m_chapter; }
    // The chapter number as shown.
    QString text() const;

    // Opens the verses of chapter on the navigator context sits on;
    // nothing happens off a navigator.
    static void showVerses(QWidget *context, const BibleBook &book, const BibleChapter &chapter);

private:
    void tap();

    BibleBook m_book;
    BibleChapter m_chapter;
    QLabel *m_number = nullptr;
};
