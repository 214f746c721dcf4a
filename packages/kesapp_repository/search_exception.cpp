/*
 * Defines the destructor out of line and gives what() a fixed text.
 */
#include "search_exception.h"

namespace kesapp_repository {

SearchException::~SearchException() = default;

const char *SearchException::what() const noexcept
{
    return "search failed";
}

} // namespace kesapp_repository
