#pragma once

// One visitor out of several lambdas, for std::visit over a processor's
// state variant:
//     std::visit(Overloaded { [](const AlbumLoading &) { ... }, [](const auto &) { ... } }, state);
template <typename... F> struct Overloaded : F...
{
    using F::operator()...;
};
template <typename... F> Overloaded(F...) -> Overloaded<F...>;
