/*
 * Builds the search line edit with a rounded, borderless, translucent fill from a style sheet. The
 * same search icon is drawn as two mouse-transparent labels, one at each end. Text margins reserve
 * room for the icons, resizeEvent keeps the right icon against the right edge, and every
 * textChanged is forwarded to the onChanged callback.
 */
#include "my_search_bar.h"

#include <QLabel>

#include <utility>

#include "search/view/search_typeface.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString MySearchBar::hintText = QStringLiteral("Search Here");

namespace {

constexpr int kIconInset = 12; // from the field's edge to the icon
constexpr int kIconGap = 8; // from the icon to the text
constexpr int kTextSize = 16;

// The icons only decorate: clicks go through to the field.
QLabel *decoration(const QPixmap &pixmap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(pixmap);
    label->setFixedSize(MySearchBar::iconSize, MySearchBar::iconSize);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

MySearchBar::MySearchBar(std::function<void(const QString &)> onChanged, QWidget *parent)
    : QLineEdit(parent)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(hintText);
    setAccessibleName(hintText);
    setFont(searchTypeface(kTextSize));
    setFixedHeight(fieldHeight);
    setClearButtonEnabled(false);

    const ColorScheme &scheme = Theme::current();
    // Filled with a light veil over the page, as text fields on a dark
    // theme are.
    QColor fill = scheme.onSurface;
    // An alpha of 26 out of 255 gives a faint veil; the HexArgb name carries that alpha into the
    // style sheet.
    fill.setAlpha(26);
    setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: none;"
                                 " border-radius: %3px; padding: 0px; }")
                      .arg(fill.name(QColor::HexArgb), scheme.onSurface.name())
                      .arg(cornerRadius));
    // 12 + 24 + 8 = 44 pixels on each side keep the text clear of both icons; the style sheet's
    // zero padding leaves these margins as the only inset.
    const int room = kIconInset + iconSize + kIconGap;
    setTextMargins(room, 0, room, 0);

    QColor iconColor = scheme.onSurface;
    iconColor.setAlpha(170);
    const QPixmap icon
        = materialIcon(QStringLiteral("search"), iconColor, iconSize).pixmap(iconSize, iconSize);
    m_leading = decoration(icon, this);
    m_leading->setObjectName(QStringLiteral("searchLeadingIcon"));
    m_trailing = decoration(icon, this);
    m_trailing->setObjectName(QStringLiteral("searchTrailingIcon"));
    placeIcons();

    // textChanged fires for text set from code as well as for typing; a null onChanged is skipped.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_onChanged)
            m_onChanged(text);
    });
}

MySearchBar::~MySearchBar() = default;

void MySearchBar::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    placeIcons();
}

void MySearchBar::placeIcons()
{
    // With the fixed height of 48, the icons sit (48 - 24) / 2 = 12 from the top.
    const int top = (height() - iconSize) / 2;
    m_leading->move(kIconInset, top);
    m_trailing->move(width() - kIconInset - iconSize, top);
}
