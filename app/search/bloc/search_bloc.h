#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "search/bloc/search_event.h"
#include "search/bloc/search_state.h"

class QTimer;

namespace kesapp_repository {
class KesappRepository;
}

// Turns the search field's text into search states. Only a text that stays
// unchanged for the quiet period is searched: each event restarts the wait
// and the older text is dropped. Searches already out are never cancelled,
// so a late answer to an older text may replace newer results. While
// results are shown a new search goes straight to its own result, without
// Loading.
//
// Create it with std::make_shared (a running search holds the processor).
class KESAPP3_CORE_EXPORT SearchBloc : public Bloc<SearchState>
{
public:
    static constexpr std::chrono::milliseconds debounceTime { 350 };

    explicit SearchBloc(std::shared_ptr<kesapp_repository::KesappRepository> repository);
    ~SearchBloc() override;

    const std::shared_ptr<kesapp_repository::KesappRepository> &repository() const { return m_repository; }

    void add(SearchEvent event);

private:
    // The quiet period ended: the text waiting is handled.
    void handlePending();
    QCoro::Task<> _onSearchTermChanged(SearchTermChanged event);

    std::shared_ptr<kesapp_repository::KesappRepository> m_repository;
    std::unique_ptr<QTimer> m_debounce;
    std::optional<SearchTermChanged> m_pending;
};
