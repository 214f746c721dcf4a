/*
 * Implements the chapter tile: a card with a centred number label whose tapped signal leads to
 * tap. The chapter grid calls bind for each chapter it reuses the tile for, and tap pushes that
 * chapter's verses through ScreenDoor.
 */
#include "bible_chapter_item.h"

#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "navigation/screen_door.h"
#include "widgets/theme.h"

namespace {
constexpr int kNumberSize = 16;
} // namespace

BibleChapterItem::BibleChapterItem(QWidget *parent)
    : TappableCard(parent)
{
    setObjectName(QStringLiteral("bibleChapterTile"));
    connect(this, &TappableCard::tapped, this, &BibleChapterItem::tap);

    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("numberLabel"));
    // Plain text, so the number is never read as markup.
    m_number->setTextFormat(Qt::PlainText);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setFont(Theme::font(kNumberSize));
    QPalette palette = m_number->palette();
    palette.setColor(QPalette::WindowText, Theme::current().onSurface);
    m_number->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_number);
}

BibleChapterItem::~BibleChapterItem() = default;

void BibleChapterItem::bind(BibleBook book, BibleChapter chapter)
{
    m_book = std::move(book);
    m_chapter = chapter;
    // Drops any press left from the chapter the tile showed before.
    resetPress();
    // The label and the accessible name both come from zchapterid, so text() returns what a screen
    // reader announces.
    const QString number = QString::number(m_chapter.zchapterid);
    m_number->setText(number);
    setAccessibleName(number);
    // The book's name is given as a description, as the number alone does not say whose chapter it
    // is.
    setAccessibleDescription(m_book.name);
}

QString BibleChapterItem::text() const
{
    return m_number->text();
}

void BibleChapterItem::showVerses(QWidget *context, const BibleBook &book, const BibleChapter &chapter)
{
    ScreenDoor::openVerses(context, book, chapter);
}

void BibleChapterItem::tap()
{
    // Copies: the push may rebind this tile while it runs.
    const BibleBook book = m_book;
    const BibleChapter chapter = m_chapter;
    showVerses(this, book, chapter);
}
