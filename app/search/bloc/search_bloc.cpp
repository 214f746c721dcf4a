#include "search_bloc.h"

#include <QDebug>
#include <QTimer>

#include <exception>
#include <utility>

#include "kesapp_repository/kesapp_repository.h"
#include "kesapp_repository/search_exception.h"

SearchBloc::SearchBloc(std::shared_ptr<kesapp_repository::KesappRepository> repository)
    : Bloc<SearchState>(SearchState {})
    , m_repository(std::move(repository))
    , m_debounce(std::make_unique<QTimer>())
{
    m_debounce->setSingleShot(true);
    // A coarse timer may fire a little early; the quiet period is a floor.
    m_debounce->setTimerType(Qt::PreciseTimer);
    m_debounce->setInterval(debounceTime);
    QObject::connect(m_debounce.get(), &QTimer::timeout, m_debounce.get(), [this] { handlePending(); });
}

SearchBloc::~SearchBloc() = default;

void SearchBloc::add(SearchEvent event)
{
    if (isClosed())
        return;
    m_pending = std::get<SearchTermChanged>(std::move(event));
    m_debounce->start();
}

void SearchBloc::handlePending()
{
    if (isClosed() || !m_pending)
        return;
    SearchTermChanged event = std::move(*m_pending);
    m_pending.reset();
    launch(&SearchBloc::_onSearchTermChanged, std::move(event));
}

QCoro::Task<> SearchBloc::_onSearchTermChanged(SearchTermChanged event)
{
    // Only a text of length 0 is empty: spaces are searched as they are.
    if (event.text.isEmpty()) {
        emitState(SearchState {});
        co_return;
    }
    // Results on screen stay there until the new answer arrives.
    if (state().status != SearchStatus::success)
        emitState(SearchState { SearchStatus::loading, std::nullopt });

    // Held here: the repository stays alive for the whole call.
    const std::shared_ptr<kesapp_repository::KesappRepository> repository = m_repository;
    std::optional<kesapp_api::Search> result;
    try {
        if (!repository)
            throw kesapp_repository::SearchException();
        QCoro::Task<kesapp_api::Search> request = repository->search(event.text);
        result = co_await request;
    } catch (const kesapp_repository::SearchException &) {
        // The repository has logged the cause.
    } catch (const std::exception &e) {
        qDebug() << "search failed:" << e.what();
    } catch (...) {
        qDebug() << "search failed";
    }
    if (result)
        emitState(SearchState { SearchStatus::success, std::move(result) });
    else
        emitState(SearchState { SearchStatus::failure, std::nullopt });
}
