/*
 * Builds the failure label from a text, a colour and a band height. The text is plain, centred and
 * wrapped. The colour goes into the label's own palette, and the band height fixes or frees the
 * label's height.
 */
#include "error_label.h"

ErrorLabel::ErrorLabel(const QString &text, QWidget *parent)
    : ErrorLabel(text, red(), 0, parent)
{ }

ErrorLabel::ErrorLabel(const QString &text, const QColor &color, int bandHeight, QWidget *parent)
    : QLabel(text, parent)
{
    setObjectName(QStringLiteral("errorLabel"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setColor(color);
    setBandHeight(bandHeight);
}

ErrorLabel::~ErrorLabel() = default;

QColor ErrorLabel::red()
{
    // Bright enough to read on the dark background.
    return QColor(0xf4, 0x43, 0x36);
}

void ErrorLabel::setColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor ErrorLabel::color() const
{
    return palette().color(QPalette::WindowText);
}

void ErrorLabel::setBandHeight(int px)
{
    m_bandHeight = qMax(0, px);
    if (m_bandHeight > 0) {
        setFixedHeight(m_bandHeight);
    } else {
        // Zero resets both bounds, which undoes an earlier fixed height so the label grows with
        // its text again.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}
