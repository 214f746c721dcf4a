/*
 * Builds a pushed page's top bar at a fixed height in the theme's primary colours: a back button,
 * a title that takes the spare width, and trailing widgets appended after it. The back button
 * calls maybePop on the nearest navigator.
 */
#include "page_app_bar.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "navigation/navigator.h"
#include "screens/elided_label.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString PageAppBar::backTip = QStringLiteral("返回");

namespace {
constexpr int kIconSize = 24;
constexpr int kTitleSize = 20;
} // namespace

PageAppBar::PageAppBar(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    const ColorScheme &scheme = Theme::current();
    setObjectName(QStringLiteral("appBar"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.primary);
    palette.setColor(QPalette::WindowText, scheme.onPrimary);
    setPalette(palette);
    setFixedHeight(barHeight);

    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    // Drawn in onPrimary so the icon matches the title against the primary background.
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), scheme.onPrimary, kIconSize));
    back->setIconSize(QSize(kIconSize, kIconSize));
    back->setToolTip(backTip);
    // The same text serves as the tool tip and the accessible name.
    back->setAccessibleName(backTip);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &PageAppBar::goBack);

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = Theme::font(kTitleSize);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    m_title->setFullText(title);

    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(4, 0, 12, 0);
    m_row->setSpacing(8);
    m_row->addWidget(back);
    // Stretch 1 gives the title all the spare width. Trailing widgets added later are pushed to
    // the right end, and the title is what gets cut.
    m_row->addWidget(m_title, 1);
}

PageAppBar::~PageAppBar() = default;

QString PageAppBar::title() const
{
    return m_title->fullText();
}

void PageAppBar::addTrailing(QWidget *w)
{
    // Appended after the title and the earlier actions, so the actions stay in the order they were
    // added.
    m_row->addWidget(w);
}

void PageAppBar::goBack()
{
    // With no navigator above the bar, the tap does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}
