/*
 * Switches a stacked widget between three faces, the invitation label, the loading placeholder and
 * the results list, according to the SearchBloc looked up from this widget. The constructor
 * renders the bloc's current state at once, then every state the bloc emits. render keeps the last
 * state in m_shown to drop repeats and to tell a new failure from a continuing one.
 */
#include "search_content.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "scope/scope.h"
#include "search/bloc/search_bloc.h"
#include "search/items/search_results_list_view.h"
#include "search/view/search_loading_view.h"
#include "search/view/search_typeface.h"
#include "widgets/theme.h"

const QString SearchContent::initialText = QStringLiteral("Find some fancy contents ✨");

namespace {

constexpr int kLargeTitleSize = 22;

} // namespace

SearchContent::SearchContent(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchContent"));

    m_initial = _buildSearchInitial();
    m_loading = new SearchLoadingView;
    m_results = new SearchResultsListView;
    m_faces = new QStackedWidget(this);
    m_faces->setObjectName(QStringLiteral("searchFaces"));
    m_faces->addWidget(m_initial);
    m_faces->addWidget(m_loading);
    m_faces->addWidget(m_results);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_faces);

    const std::shared_ptr<SearchBloc> bloc = Scope::lookupFrom<SearchBloc>(this);
    render(bloc->state());
    bloc->listen(this, [this](const SearchState &state) { render(state); });
}

SearchContent::~SearchContent() = default;

QLabel *SearchContent::_buildSearchInitial()
{
    auto *label = new QLabel(initialText);
    label->setObjectName(QStringLiteral("searchInitial"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(searchTypeface(kLargeTitleSize, QFont::Light));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::current().onBackground);
    label->setPalette(palette);
    return label;
}

void SearchContent::render(const SearchState &state)
{
    // An equal state changes nothing on screen and is no new failure.
    if (m_shown && *m_shown == state)
        return;
    const bool wasFailure = m_shown && m_shown->status == SearchStatus::failure;
    const bool first = !m_shown;
    m_shown = state;

    switch (state.status) {
    case SearchStatus::initial:
    case SearchStatus::failure:
        // Failure falls back to the invitation; the failure itself is announced through failed()
        // below.
        m_faces->setCurrentWidget(m_initial);
        break;
    case SearchStatus::loading:
        m_faces->setCurrentWidget(m_loading);
        break;
    case SearchStatus::success:
        // A success without a result shows an empty search.
        m_results->setResult(state.result.value_or(kesapp_api::Search {}));
        m_faces->setCurrentWidget(m_results);
        break;
    }
    // failed fires only when the status enters failure from another status. It stays quiet on the
    // first render, so a bloc already failed when the view is built is not announced. A second,
    // different failure state in a row is not announced either.
    if (state.status == SearchStatus::failure && !wasFailure && !first)
        Q_EMIT failed();
}
