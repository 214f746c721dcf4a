#pragma once

#include <optional>

#include "kesapp_api/search.h"

enum class SearchStatus {
    initial,
    loading,
    success,
    failure,
};

// The result is there with success only.
struct SearchState
{
    SearchStatus status = SearchStatus::initial;
    std::optional<kesapp_api::Search> result;

    bool operator==(const SearchState &) const = default;
};
