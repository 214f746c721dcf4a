#pragma once

#include <memory>

class Router;

// Holder of the process-wide router. The root writes it once while it is
// built; after that it only gets read (by the root's route generation).
class Application
{
public:
    // Throws std::logic_error naming the field when it has not been written.
    static Router &router();
    // Throws std::logic_error naming the field on a second write.
    static void setRouter(std::unique_ptr<Router> router);
    static bool hasRouter();
};
