/*
 * Builds the application's look from a ColorScheme: a dark scheme, the QPalette mapped from its
 * roles, a font fallback list, and one style sheet for tab bars, scroll bars and the retry button.
 * apply() first stores the scheme in a function-local static, then installs font, Fusion style,
 * palette and style sheet application-wide. current() returns that static, so it gives dark()
 * until the first apply(), and setSecondaryText's default ground follows whatever scheme was
 * applied last.
 */
#include "theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>

namespace {
// The static is built on the first call. apply() assigns to it, which changes the contents behind
// every reference current() has already handed out.
ColorScheme &currentScheme()
{
    static ColorScheme scheme = Theme::dark();
    return scheme;
}
} // namespace

ColorScheme Theme::dark()
{
    ColorScheme s;
    s.primary = QColor(0x1c, 0x1c, 0x1e);
    s.onPrimary = QColor(Qt::white);
    s.secondary = QColor(0x4f, 0xd1, 0xc5); // teal
    s.onSecondary = QColor(Qt::black);
    s.background = QColor(0x24, 0x24, 0x26);
    s.onBackground = QColor(Qt::white);
    s.surface = QColor(0x30, 0x30, 0x33);
    s.onSurface = QColor(Qt::white);
    s.error = QColor(0xcf, 0x66, 0x79);
    return s;
}

QPalette Theme::palette(const ColorScheme &s)
{
    QPalette p;
    p.setColor(QPalette::Window, s.background);
    p.setColor(QPalette::WindowText, s.onBackground);
    p.setColor(QPalette::Base, s.surface);
    // QColor::lighter and darker scale the HSV value. For the surface 0x30 (48), lighter(150)
    // gives 72, lighter(125) gives 60, darker(130) gives about 37 and darker(160) gives 30. Light,
    // Midlight, Mid and Dark therefore step down in that order.
    p.setColor(QPalette::AlternateBase, s.background.lighter(115));
    p.setColor(QPalette::ToolTipBase, s.surface);
    p.setColor(QPalette::ToolTipText, s.onSurface);
    // White at alpha 110 of 255, so placeholder text shows the field's base colour through it.
    p.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 110));
    p.setColor(QPalette::Text, s.onSurface);
    p.setColor(QPalette::Button, s.surface);
    p.setColor(QPalette::ButtonText, s.onSurface);
    p.setColor(QPalette::BrightText, s.error);
    p.setColor(QPalette::Highlight, s.secondary);
    p.setColor(QPalette::HighlightedText, s.onSecondary);
    p.setColor(QPalette::Link, s.secondary);
    p.setColor(QPalette::LinkVisited, s.secondary.darker(130));
    p.setColor(QPalette::Light, s.surface.lighter(150));
    p.setColor(QPalette::Midlight, s.surface.lighter(125));
    p.setColor(QPalette::Mid, s.surface.darker(130));
    p.setColor(QPalette::Dark, s.surface.darker(160));
    p.setColor(QPalette::Shadow, Qt::black);
    // One translucent white (alpha 90) serves all three disabled text roles. It is dimmer than the
    // secondary text's alpha of 170.
    const QColor disabled(255, 255, 255, 90);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, s.surface.lighter(130));
    return p;
}

// Keeps the RGB of the colour drawn on the ground and replaces its alpha with 170, about two
// thirds. For example, white becomes #aaffffff, which lets the ground show through.
QColor Theme::secondaryText(const QColor &onColour)
{
    QColor c = onColour;
    c.setAlpha(170);
    return c;
}

// Copies the widget's current palette and changes only WindowText, so any other roles set on it
// are kept.
void Theme::setSecondaryText(QWidget *label, const QColor &onColour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryText(onColour));
    label->setPalette(palette);
}

// Uses a pixel size, not points, so text is the same size in pixels whatever the screen's DPI.
QFont Theme::font(int pixelSize)
{
    QFont f;
    // Chinese text is set in the Simplified Chinese cut; Latin text follows
    // the same face so mixed lines share one baseline and weight.
    f.setFamilies(
        { QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans") });
    f.setPixelSize(pixelSize);
    return f;
}

QString Theme::styleSheet(const ColorScheme &s)
{
    // Takes the colour by value, so the caller's colour is not altered. HexArgb gives "#AARRGGBB",
    // a form Qt style sheets accept.
    const auto rgba = [](QColor c, int alpha) {
        c.setAlpha(alpha);
        return c.name(QColor::HexArgb);
    };
    // Unselected tab text uses the same alpha-170 colour as secondaryText on the page background.
    const QString idle = secondaryText(s.onBackground).name(QColor::HexArgb);
    // name() without a format drops alpha and gives "#RRGGBB".
    const QString accent = s.secondary.name();
    const QString handle = rgba(s.onBackground, 64);
    const QString handleHover = rgba(s.onBackground, 112);
    const QString bar = s.background.name();
    const QString barHover = s.surface.name();

    // Tabs: text only, the chosen one in the accent with a line under it.
    // Scroll buttons sit on the page's own colour so a tab row that does
    // not fit a narrow window scrolls without grey system blocks.
    QString sheet = QStringLiteral(
        "QTabBar { background: transparent; }"
        "QTabBar::tab { background: transparent; border: none; border-bottom: 2px solid transparent;"
        " padding: 10px 14px 8px 14px; margin: 0; color: %1; }"
        "QTabBar::tab:hover:!selected { color: %2; }"
        "QTabBar::tab:selected { color: %3; border-bottom: 2px solid %3; }"
        "QTabBar::tab:focus { border-bottom: 2px solid %2; }"
        "QTabBar::tear { width: 0; border: none; }"
        "QTabBar::scroller { width: 28px; }"
        "QTabBar QToolButton { background: %4; border: none; border-radius: 0; }"
        "QTabBar QToolButton:hover { background: %5; }"
        "QTabBar QToolButton:disabled { background: %4; }")
                        .arg(idle, s.onBackground.name(), accent, bar, barHover);

    // Thin scroll bars without arrow buttons; the handle brightens under
    // the pointer.
    sheet += QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; border: none; }"
        "QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; border: none; }"
        "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; margin: 0 1px; }"
        "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 32px; margin: 1px 0; "
        "}"
        "QScrollBar::handle:hover, QScrollBar::handle:pressed { background: %2; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                 .arg(handle, handleHover);

    // The retry button under a failed list: an outlined accent pill.
    sheet += QStringLiteral(
        "QPushButton#retryButton { color: %1; background: transparent; border: 1px solid %1;"
        " border-radius: 16px; padding: 6px 20px; min-height: 20px; }"
        "QPushButton#retryButton:hover { background: %2; }"
        "QPushButton#retryButton:pressed { background: %3; }"
        "QPushButton#retryButton:focus { border: 2px solid %1; }")
                 .arg(accent, rgba(s.secondary, 36), rgba(s.secondary, 72));
    // In the tab block, %2 and %3 each appear more than once; QString::arg fills every occurrence
    // of a placeholder.
    return sheet;
}

// The order of steps matters. The scheme is stored first, so current() already returns it while
// the rest applies. The palette is set after setStyle, since switching the application style
// resets the palette. If the Fusion style cannot be created, the existing style stays.
void Theme::apply(const ColorScheme &scheme)
{
    currentScheme() = scheme;
    QApplication::setFont(font(14));
    if (auto *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(palette(scheme));
    qApp->setStyleSheet(styleSheet(scheme));
}

// Returns a reference to the stored scheme, not a copy; a later apply() changes what it refers to.
const ColorScheme &Theme::current()
{
    return currentScheme();
}
