#include "theme.h"

#include <QApplication>
#include <QStyleFactory>

namespace {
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
    p.setColor(QPalette::AlternateBase, s.background.lighter(115));
    p.setColor(QPalette::ToolTipBase, s.surface);
    p.setColor(QPalette::ToolTipText, s.onSurface);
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
    const QColor disabled(255, 255, 255, 90);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, s.surface.lighter(130));
    return p;
}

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

void Theme::apply(const ColorScheme &scheme)
{
    currentScheme() = scheme;
    QApplication::setFont(font(14));
    if (auto *style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setPalette(palette(scheme));
}

const ColorScheme &Theme::current()
{
    return currentScheme();
}
