#pragma once

#include "models/bible_book.h"
#include "widgets/tappable_card.h"

class ElidedLabel;
class QWidget;

// A book tile of the book grid: a card, tappable as a whole, with a round
// badge holding the book's short name, a gap of 8 and the book's name,
// centred. A tap opens the book's chapters.
//
// The grid makes tiles only for what is on screen and binds them to other
// books as it scrolls, so a tile holds nothing beyond what it shows.
class BibleBookItem : public TappableCard
{
    Q_OBJECT
public:
    static constexpr int avatarDiameter = 40;
    static constexpr int gap = 8;

    explicit BibleBookItem(QWidget *parent = nullptr);
    ~BibleBookItem() override;

    // Shows another book in this tile.
    void bind(BibleBook book);
    const BibleBook &book() const { return m_book; }
    QString abbrText() const;

    // Opens the chapters of book on the navigator context sits on; nothing
    // happens off a navigator.
    static void showChapters(QWidget *context, const BibleBook &book);

private:
    void tap();

    BibleBook m_book;
    QWidget *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
};
