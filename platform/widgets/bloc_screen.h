#pragma once

#include <memory>
#include <utility>

#include "bloc_screen_base.h"

// One processor, one page:
//
//     class AlbumCategoryScreen : public BlocScreen<AlbumCategoryBloc>
//     {
//     public:
//         explicit AlbumCategoryScreen(QList<int> ids, QWidget *parent = nullptr)
//             : BlocScreen(std::make_shared<AlbumCategoryBloc>(), FetchAlbumCategory { ids }, parent)
//         {
//             setPage(new AlbumCategoryPage(this));
//         }
//     };
//
// The page looks the processor up with Scope::lookupFrom<AlbumCategoryBloc>(this)
// and follows it through a StateView.
template <typename BlocT> class BlocScreen : public BlocScreenBase
{
public:
    using BlocType = BlocT;
    using State = typename BlocT::StateType;

    template <typename Event>
    BlocScreen(std::shared_ptr<BlocT> bloc, Event &&firstEvent, QWidget *parent = nullptr)
        : BlocScreenBase(parent)
        , m_bloc(provideBloc(std::move(bloc), std::forward<Event>(firstEvent)))
    { }

    const std::shared_ptr<BlocT> &bloc() const { return m_bloc; }

private:
    std::shared_ptr<BlocT> m_bloc;
};
