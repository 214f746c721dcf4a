#pragma once

#include <stdexcept>
#include <string>

#include "kesapp3_core_export.h"

// A lookup that finds nothing, or a field a filter has to read that does not
// hold what it must (a verse number that is not a number).
class KESAPP3_CORE_EXPORT FilterError : public std::runtime_error
{
public:
    explicit FilterError(const std::string &what)
        : std::runtime_error(what)
    { }
};
