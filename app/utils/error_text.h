#pragma once

#include <QString>

#include <exception>

#include "kesapp3_core_export.h"

// The message of a caught error, for the debug log.
KESAPP3_CORE_EXPORT QString describeError(std::exception_ptr error);
