#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include "models/bible_verse.h"

// How verses read on screen and on the clipboard.

// A verse row: the verse number (none for verse "0", a heading row), one
// space, the Chinese text and, when the verse has one, a line break and
// the English text.
QString bibleVerseRowText(const BibleVerse &verse);

// Heading rows (verse "0") are set in bold.
bool isBibleVerseHeading(const BibleVerse &verse);

// "约翰福音 3:16": the book's name, one space, the chapter, ":" and the
// verse; a heading row has no verse: "约翰福音 3".
QString bibleVerseReference(const QString &bookName, qint64 chapter, const BibleVerse &verse);

// Verses as they are copied: per verse its reference line, the Chinese
// text and, when present, the English text, one per line; verses apart by
// an empty line, in the order given; no line break at the end.
QString bibleVersesCopyText(const QString &bookName, qint64 chapter, const QList<BibleVerse> &verses);

// The pixel size of verse text, one value for every verse page of the run
// (not kept between runs).
constexpr int kBibleVerseTextSizeDefault = 17;
constexpr int kBibleVerseTextSizeMin = 12;
constexpr int kBibleVerseTextSizeMax = 40;
constexpr int kBibleVerseTextSizeStep = 2;
int bibleVerseTextSize();
// Clamped to the range above; returns the size now in force.
int setBibleVerseTextSize(int pixelSize);

// The font of a verse row at the current text size: bold for a heading
// row, words 2 apart.
QFont bibleVerseFont(const BibleVerse &verse);
