#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform_export.h"

// Colours screens take from the application's theme.
struct ColorScheme
{
    QColor primary; // app bars
    QColor onPrimary;
    QColor secondary; // accents: selected tabs and items, links, progress
    QColor onSecondary;
    QColor background; // behind every page
    QColor onBackground;
    QColor surface; // cards, sheets, menus
    QColor onSurface;
    QColor error;
};

class LUMORA_PLATFORM_EXPORT Theme
{
public:
    static ColorScheme dark();
    static QPalette palette(const ColorScheme &scheme);
    // The app's typeface (with Simplified Chinese glyphs) at a pixel size.
    static QFont font(int pixelSize);
    // The application-wide style sheet: tab bars and scroll bars, styled
    // once here so no page carries its own copy.
    static QString styleSheet(const ColorScheme &scheme);

    // Fusion style, the scheme's palette and the app's typeface for the
    // whole application.
    static void apply(const ColorScheme &scheme);
    // The scheme last applied (dark() before any).
    static const ColorScheme &current();
};
