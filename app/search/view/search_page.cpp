/*
 * Builds the search screen: a Scope owned by the page provides a SearchBloc built on the
 * repository looked up from the page. Under it sit the app bar and the search form, with a message
 * bar over the page's bottom. A failed() from the form's content shows failureText for
 * failureMessageTime. The scope is created and filled before the form is built, so the form's
 * lookups find the bloc.
 */
#include "search_page.h"

#include <QDebug>
#include <QVBoxLayout>

#include "kesapp_repository/kesapp_repository.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "search/bloc/search_bloc.h"
#include "search/view/message_bar.h"
#include "search/view/my_search_bar.h"
#include "search/view/search_content.h"
#include "search/view/search_form.h"

const QString SearchPage::failureText = QStringLiteral("oops try again!");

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
    layout->addWidget(new PageAppBar(QString(), this));
    layout->addWidget(body, 1);

    // The bar is kept out of the layout; MessageBar places itself over the page, its host.
    m_messageBar = new MessageBar(this);
    m_messageBar->setObjectName(QStringLiteral("searchMessageBar"));
    connect(m_form->content(), &SearchContent::failed, m_messageBar,
        [this] { m_messageBar->showMessage(failureText, failureMessageTime); });
}

SearchPage::~SearchPage()
{
    // The destructor body runs before QWidget's destructor deletes the children, so the scope ends
    // while the form still exists.
    m_scope->end();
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
