/*
 * Keeps the one process-wide router in a function-local static and allows it to be set exactly
 * once. Every read of an unset router, and every second or null write, is refused with an
 * exception.
 */
#include "application.h"

#include <stdexcept>

#include "navigation/router.h"

namespace {
// A function-local static is built on first use, so its initialization does not depend on the
// order of other static initializers.
std::unique_ptr<Router> &routerField()
{
    static std::unique_ptr<Router> field;
    return field;
}
} // namespace

Router &Application::router()
{
    if (!routerField())
        throw std::logic_error("Application: field 'router' has not been initialized");
    return *routerField();
}

void Application::setRouter(std::unique_ptr<Router> router)
{
    if (routerField())
        throw std::logic_error("Application: field 'router' has already been initialized");
    // A null router is rejected, so hasRouter being true always means router() can be
    // dereferenced.
    if (!router)
        throw std::invalid_argument("Application: field 'router' needs a router");
    routerField() = std::move(router);
}

bool Application::hasRouter()
{
    return routerField() != nullptr;
}
