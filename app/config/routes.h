#pragma once

#include <QString>

class Router;

// The route table: the names links into the app use, and what each opens.
// Inside the app screens open one another through the screen door
// (navigation/screen_door.h); these names are the entry points that match
// the links of the web edition.
class Routes
{
public:
    static inline const QString root = QStringLiteral("/");
    static inline const QString demo = QStringLiteral("/demo");
    static inline const QString player = QStringLiteral("/play");
    static inline const QString artist = QStringLiteral("/artist");
    static inline const QString artistShortName = QStringLiteral("/p");
    static inline const QString album = QStringLiteral("/album");
    static inline const QString albumCategory = QStringLiteral("/albumCategory");

    // Registers the table's routes and the not-found handler on router.
    static void configureRoutes(Router &router);
};
