#include "search_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "kesapp_repository/kesapp_repository.h"
#include "navigation/navigator.h"
#include "scope/scope.h"
#include "search/bloc/search_bloc.h"
#include "search/view/message_bar.h"
#include "search/view/my_search_bar.h"
#include "search/view/search_content.h"
#include "search/view/search_form.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

const QString SearchPage::failureText = QStringLiteral("oops try again!");
const QString SearchPage::backTip = QStringLiteral("返回");

namespace {

constexpr int kIconSize = 24;

} // namespace

SearchPage::SearchPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchPage"));
    setAutoFillBackground(true);

    // The screen's scope: the form below finds its processor here and the
    // app's objects further out.
    m_scope = new Scope(this);
    m_scope->setObjectName(QStringLiteral("searchScope"));
    auto repository = Scope::tryLookupFrom<kesapp_repository::KesappRepository>(this);
    if (!repository)
        qDebug() << "search: no search repository provided; every search fails";
    m_bloc = std::make_shared<SearchBloc>(std::move(repository));
    m_scope->provideValue<SearchBloc>(m_bloc, [](SearchBloc &bloc) { bloc.close(); });

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("searchBody"));
    m_form = new SearchForm(body);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(m_form);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(body, 1);

    m_messageBar = new MessageBar(this);
    m_messageBar->setObjectName(QStringLiteral("searchMessageBar"));
    connect(m_form->content(), &SearchContent::failed, m_messageBar,
        [this] { m_messageBar->showMessage(failureText, failureMessageTime); });
}

SearchPage::~SearchPage()
{
    m_scope->end();
}

QWidget *SearchPage::buildTopBar()
{
    const ColorScheme &scheme = Theme::current();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, scheme.primary);
    palette.setColor(QPalette::WindowText, scheme.onPrimary);
    bar->setPalette(palette);
    bar->setFixedHeight(barHeight);

    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), scheme.onPrimary, kIconSize));
    back->setIconSize(QSize(kIconSize, kIconSize));
    back->setToolTip(backTip);
    back->setAccessibleName(backTip);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &SearchPage::goBack);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->addWidget(back);
    row->addStretch(1);
    return bar;
}

void SearchPage::goBack()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

void SearchPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Typing can start at once when the screen first opens.
    if (!m_focused) {
        m_focused = true;
        m_form->searchBar()->setFocus(Qt::OtherFocusReason);
    }
}
