#pragma once

#include <QFont>
#include <QStringList>

// The search screen's typeface: Roboto for Latin text, the app's Simplified
// Chinese face for what Roboto lacks, then an emoji face.
inline QFont searchTypeface(int pixelSize, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setFamilies({ QStringLiteral("Roboto"), QStringLiteral("Noto Sans CJK SC"),
        QStringLiteral("Noto Color Emoji"), QStringLiteral("DejaVu Sans") });
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}
