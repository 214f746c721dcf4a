/*
 * Formats verses for list rows and for the clipboard, and keeps the one text size that every verse
 * font is built from. The size lives in a function-local static, so changing it affects the next
 * layout of every page.
 */
#include "bible_verse_text.h"

#include <QStringList>

#include "widgets/theme.h"

namespace {

constexpr int kWordSpacing = 2;

int &textSize()
{
    static int size = kBibleVerseTextSizeDefault;
    return size;
}

} // namespace

bool isBibleVerseHeading(const BibleVerse &verse)
{
    return verse.verse == QLatin1String("0");
}

QString bibleVerseRowText(const BibleVerse &verse)
{
    // Verse "16" with text X and English Y gives "16 X\nY"; a heading gives " X", keeping the
    // leading space.
    QString text = isBibleVerseHeading(verse) ? QString() : verse.verse;
    text += QLatin1Char(' ');
    text += verse.con;
    if (verse.conEsv) {
        text += QLatin1Char('\n');
        text += *verse.conEsv;
    }
    return text;
}

QString bibleVerseReference(const QString &bookName, qint64 chapter, const BibleVerse &verse)
{
    QString reference = bookName + QLatin1Char(' ') + QString::number(chapter);
    if (!isBibleVerseHeading(verse))
        reference += QLatin1Char(':') + verse.verse;
    return reference;
}

QString bibleVersesCopyText(const QString &bookName, qint64 chapter, const QList<BibleVerse> &verses)
{
    QStringList blocks;
    blocks.reserve(verses.size());
    for (const BibleVerse &verse : verses) {
        QString block = bibleVerseReference(bookName, chapter, verse) + QLatin1Char('\n') + verse.con;
        if (verse.conEsv)
            block += QLatin1Char('\n') + *verse.conEsv;
        blocks << block;
    }
    // Blocks are joined, not terminated, by a blank line, so nothing follows the last verse.
    return blocks.join(QStringLiteral("\n\n"));
}

int bibleVerseTextSize()
{
    return textSize();
}

int setBibleVerseTextSize(int pixelSize)
{
    // 42 becomes 40 and 10 becomes 12; the stored value is returned.
    textSize() = qBound(kBibleVerseTextSizeMin, pixelSize, kBibleVerseTextSizeMax);
    return textSize();
}

QFont bibleVerseFont(const BibleVerse &verse)
{
    QFont font = Theme::font(textSize());
    font.setBold(isBibleVerseHeading(verse));
    font.setWordSpacing(kWordSpacing);
    return font;
}
