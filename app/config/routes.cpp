#include "routes.h"

#include <QDebug>

#include "navigation/router.h"
#include "screens/splash_page.h"

void Routes::configureRoutes(Router &router)
{
    router.setNotFoundHandler([](QWidget *, const RouteParameters &) -> QWidget * {
        qDebug("ROUTE WAS NOT FOUND !!!");
        return nullptr;
    });

    router.define(root, [](QWidget *, const RouteParameters &) -> QWidget * { return new SplashPage; });
}
