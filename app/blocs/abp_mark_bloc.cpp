/*
 * Turns usage events into background tasks that record marks through the mark repository and
 * report progress as Loading, then Loaded or Error. add sends app-opened events to onAppOpened and
 * every other event to onMark, and each call launches its own task, so the states of overlapping
 * events can interleave. The app-opened path seeds the CDN version URL pool, fetches the CDN
 * configuration online and then marks the opening. On any failure it logs the error and awaits
 * updateCdnVersionUrls before it emits Error.
 */
#include "abp_mark_bloc.h"
#include "utils/error_text.h"

#include <QDebug>

#include <exception>

#include "repositories/abp_mark_repository.h"
#include "repositories/cdn_config_repository.h"

namespace { } // namespace

std::shared_ptr<AbpMarkBloc> AbpMarkBloc::create()
{
    return std::make_shared<AbpMarkBloc>();
}

// Starts in AbpMarkEmpty and creates both repositories, which it owns for its whole lifetime.
AbpMarkBloc::AbpMarkBloc()
    : Bloc<AbpMarkState>(AbpMarkEmpty {})
    , m_abpMarkRepository(std::make_unique<AbpMarkRepository>())
    , m_cdnConfigRepository(std::make_unique<CdnConfigRepository>())
{ }

AbpMarkBloc::~AbpMarkBloc() = default;

void AbpMarkBloc::add(AbpMarkEvent event)
{
    // Handlers start at once and do not wait for one another.
    if (std::holds_alternative<MarkAppOpened>(event))
        launch(&AbpMarkBloc::onAppOpened);
    else
        launch(&AbpMarkBloc::onMark, std::move(event));
}

QCoro::Task<> AbpMarkBloc::onAppOpened()
{
    emitState(AbpMarkLoading {});
    // The exception is only captured in the catch block, because co_await is not allowed inside a
    // handler and the failover below has to be awaited.
    std::exception_ptr error;
    try {
        // The three steps run in this order, and the first one that throws skips the rest.
        co_await m_cdnConfigRepository->seedCdnVersionUrlPool();
        co_await m_cdnConfigRepository->fetchCdnConfigOnline();
        co_await m_abpMarkRepository->markAppOpened();
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) {
        emitState(AbpMarkLoaded {});
        co_return;
    }
    qDebug().noquote() << "MarkAppOpened failed:" << describeError(error);
    // Any failure, the count request's included, counts against the current
    // configuration host. A failing failover ends the handler with its error.
    co_await m_cdnConfigRepository->updateCdnVersionUrls();
    emitState(AbpMarkError {});
}

// Only the four other events arrive here. A MarkAppOpened would match no branch and would still go
// from Loading to Loaded.
QCoro::Task<> AbpMarkBloc::onMark(AbpMarkEvent event)
{
    emitState(AbpMarkLoading {});
    try {
        if (std::holds_alternative<MarkAppShared>(event))
            co_await m_abpMarkRepository->markAppShared();
        else if (auto *e = std::get_if<MarkSongPlayed>(&event))
            co_await m_abpMarkRepository->markSongPlayed(e->song);
        else if (auto *e = std::get_if<MarkSongShared>(&event))
            co_await m_abpMarkRepository->markSongShared(e->song);
        else if (auto *e = std::get_if<MarkSongDownloaded>(&event))
            co_await m_abpMarkRepository->MarkSongDownloaded(e->song);
    } catch (...) {
        qDebug().noquote() << "mark failed:" << describeError(std::current_exception());
        emitState(AbpMarkError {});
        co_return;
    }
    emitState(AbpMarkLoaded {});
}
