#include "page_app_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "navigation/navigator.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString PageAppBar::backTip = QStringLiteral("返回");

namespace {
constexpr int kTitleSize = 20;
// A wrapped title keeps this much room above and below its lines.
constexpr int kWrapMargin = 4;
} // namespace

PageAppBar::PageAppBar(const QString &title, QWidget *parent)
    : PageAppBar(title, Options {}, parent)
{ }

PageAppBar::PageAppBar(const QString &title, Options options, QWidget *parent)
    : QWidget(parent)
    , m_titleText(title)
{
    const ColorScheme &scheme = Theme::current();
    // The navigator knows a bar by this name and moves the focus past it.
    setObjectName(Navigator::topBarName);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, scheme.primary);
    palette.setColor(QPalette::WindowText, scheme.onPrimary);
    setPalette(palette);

    if (options.back) {
        m_back = makeIconButton(materialIcon(QStringLiteral("arrow_back"), scheme.onPrimary), backTip, this);
        m_back->setObjectName(QStringLiteral("backButton"));
        connect(m_back, &QToolButton::clicked, this, &PageAppBar::goBack);
    }

    if (options.wrapTitle) {
        m_title = new QLabel(title, this);
        m_title->setTextFormat(Qt::PlainText);
        m_title->setWordWrap(true);
        // Wraps instead of widening the page; the bar is as tall as the lines.
        QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        m_title->setSizePolicy(policy);
        setMinimumHeight(barHeight);
    } else {
        auto *elided = new ElidedLabel(this);
        elided->setFullText(title);
        m_titleText = elided->fullText();
        m_title = elided;
        setFixedHeight(barHeight);
    }
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = Theme::font(kTitleSize);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);

    m_row = new QHBoxLayout(this);
    const int vertical = options.wrapTitle ? kWrapMargin : 0;
    // Without a back control the title keeps the margin of the page's text.
    m_row->setContentsMargins(m_back ? 4 : 16, vertical, 12, vertical);
    m_row->setSpacing(8);
    if (m_back)
        m_row->addWidget(m_back);
    m_row->addWidget(m_title, 1);
}

PageAppBar::~PageAppBar() = default;

void PageAppBar::addTrailing(QWidget *w)
{
    m_row->addWidget(w);
}

QToolButton *PageAppBar::addIconAction(const QString &objectName, const QString &iconName, const QString &tip)
{
    QToolButton *button = makeIconButton(materialIcon(iconName, Theme::current().onPrimary), tip, this);
    button->setObjectName(objectName);
    addTrailing(button);
    return button;
}

void PageAppBar::goBack()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}
