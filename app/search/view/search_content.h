#pragma once

#include <QWidget>

#include <memory>
#include <optional>

#include "search/bloc/search_state.h"

class QLabel;
class QStackedWidget;
class SearchBloc;
class SearchLoadingView;
class SearchResultsListView;

// The result area under the search field: it renders the state of the
// screen's SearchBloc. Initial and failure show the invitation "Find some
// fancy contents ✨", loading the bar placeholder, success the results.
// A change of state to failure is announced by failed(), once per change.
class SearchContent : public QWidget
{
    Q_OBJECT
public:
    static const QString initialText;

    // Construct it below the scope that provides the SearchBloc.
    explicit SearchContent(QWidget *parent);
    ~SearchContent() override;

    QStackedWidget *faces() const { return m_faces; }
    QLabel *initialView() const { return m_initial; }
    SearchLoadingView *loadingView() const { return m_loading; }
    SearchResultsListView *resultsView() const { return m_results; }

Q_SIGNALS:
    void failed();

private:
    QLabel *_buildSearchInitial();
    void render(const SearchState &state);

    QStackedWidget *m_faces = nullptr;
    QLabel *m_initial = nullptr;
    SearchLoadingView *m_loading = nullptr;
    SearchResultsListView *m_results = nullptr;
    std::optional<SearchState> m_shown;
};
