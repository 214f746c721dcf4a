#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include "platform_export.h"

class QWidget;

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
    // Text that steps back beside a title: subtitles, dates, short
    // descriptions, empty-result notes. The colour on a given ground (the
    // surface of cards, the page background), and the label styled with it.
    static QColor secondaryText(const QColor &onColour);
    static void setSecondaryText(QWidget *label, const QColor &onColour = current().onSurface);
    // The application-wide style sheet: tab bars and scroll bars, styled
    // once here so no page carries its own copy.
    static QString styleSheet(const ColorScheme &scheme);

    // Fusion style, the scheme's palette and the app's typeface for the
    // whole application.
    static void apply(const ColorScheme &scheme);
    // The scheme last applied (dark() before any).
    static const ColorScheme &current();
};
