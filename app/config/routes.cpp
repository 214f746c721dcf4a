#include "routes.h"

#include "config/route_handlers.h"
#include "navigation/router.h"

void Routes::configureRoutes(Router &router)
{
    router.setNotFoundHandler(notFoundHandler());

    // Every route slides in from the bottom; the navigator shows the first
    // page of all without a transition.
    router.define(root, rootHandler());
    router.define(demo, demoRouteHandler());
    router.define(player, playerRouteHandler());
    router.define(artist, artistRouteHandler());
    router.define(artistShortName, artistShortNameRouteHandler());
    router.define(album, albumRouteHandler());
    router.define(albumCategory, albumCategoryRouteHandler());
}
