#pragma once

#include <memory>
#include <variant>

#include "bloc/bloc.h"
#include "kesapp3_core_export.h"
#include "models/song.h"

class AbpMarkRepository;
class CdnConfigRepository;

// Events (AbpMarkEvent).
struct MarkAppOpened
{
};
struct MarkAppShared
{
};
struct MarkSongPlayed
{
    Song song;
};
struct MarkSongShared
{
    Song song;
};
struct MarkSongDownloaded
{
    Song song;
};
using AbpMarkEvent = std::variant<MarkAppOpened, MarkAppShared, MarkSongPlayed, MarkSongShared, MarkSongDownloaded>;

// States (AbpMarkState); none carries data.
struct AbpMarkEmpty
{
};
struct AbpMarkLoading
{
};
struct AbpMarkLoaded
{
};
struct AbpMarkError
{
};
using AbpMarkState = std::variant<AbpMarkEmpty, AbpMarkLoading, AbpMarkLoaded, AbpMarkError>;

// Usage marks, fire-and-forget. The app-opened event also refreshes the
// host configuration first and fails over to another configuration host
// when anything in that sequence fails.
class KESAPP3_CORE_EXPORT AbpMarkBloc : public Bloc<AbpMarkState>
{
public:
    static std::shared_ptr<AbpMarkBloc> create();
    AbpMarkBloc();
    ~AbpMarkBloc() override;

    void add(AbpMarkEvent event);

private:
    QCoro::Task<> onAppOpened();
    QCoro::Task<> onMark(AbpMarkEvent event);

    std::unique_ptr<AbpMarkRepository> m_abpMarkRepository;
    std::unique_ptr<CdnConfigRepository> m_cdnConfigRepository;
};
