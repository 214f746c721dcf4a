/*
 * Lays out the search bar over the result content and sends each text change from the bar to the
 * looked-up SearchBloc as a SearchTermChanged event.
 */
#include "search_form.h"

#include <QVBoxLayout>

#include <memory>

#include "scope/scope.h"
#include "search/bloc/search_bloc.h"
#include "search/view/my_search_bar.h"
#include "search/view/search_content.h"

namespace {

constexpr int kPadding = 16;

} // namespace

SearchForm::SearchForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchForm"));
    // Held weakly: the form never keeps a closed screen's processor alive.
    const std::weak_ptr<SearchBloc> bloc = Scope::lookupFrom<SearchBloc>(this);
    m_searchBar = new MySearchBar(
        [bloc](const QString &text) {
            // Once the bloc is gone, the text change is dropped.
            if (const std::shared_ptr<SearchBloc> b = bloc.lock())
                b->add(SearchTermChanged { text });
        },
        this);
    m_content = new SearchContent(this);

    auto *column = new QVBoxLayout(this);
    // There is no bottom margin; the gap between bar and content comes from fieldGap, and stretch
    // 1 gives the content all remaining height.
    column->setContentsMargins(kPadding, kPadding, kPadding, 0);
    column->setSpacing(0);
    column->addWidget(m_searchBar);
    column->addSpacing(fieldGap);
    column->addWidget(m_content, 1);
}

SearchForm::~SearchForm() = default;
