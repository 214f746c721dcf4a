#pragma once

#include <QString>

class Router;

// The route table: the names links into the app use, and what each opens.
class Routes
{
public:
    static inline const QString root = QStringLiteral("/");

    // Registers the table's routes and the not-found handler on router.
    static void configureRoutes(Router &router);
};
