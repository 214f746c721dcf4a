#pragma once

#include <exception>

namespace kesapp_repository {

// Any failure of a search, whatever its cause; carries nothing else.
class SearchException : public std::exception
{
public:
    SearchException() = default;
    ~SearchException() override;

    const char *what() const noexcept override;
};

} // namespace kesapp_repository
