#pragma once

#include <QString>

#include <optional>

#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"
#include "navigation/router.h"

// The handlers of the route table. Each is made on its first use and kept
// for the run. A handler gets the route's query parameters and yields the
// screen to show (nullptr: none).
//
// A route's argument is a whole record as JSON text in the parameter named
// like the route. A missing argument gets the fallback of its route (the
// start screen for most). An argument that is there but is not JSON of the
// record, e.g. a link cut short or edited by hand, always gets the start
// screen: it shows the app as it opens and leads home, and never acts on a
// guess (the play route leaves the play queue as it was).
const RouteHandler &rootHandler();
const RouteHandler &demoRouteHandler();
const RouteHandler &playerRouteHandler();
const RouteHandler &artistRouteHandler();
const RouteHandler &artistShortNameRouteHandler();
const RouteHandler &albumRouteHandler();
const RouteHandler &albumCategoryRouteHandler();
// Logs "ROUTE WAS NOT FOUND !!!" and yields no screen.
const RouteHandler &notFoundHandler();

// What a route's record argument holds.
enum class RouteArgumentStatus {
    Missing, // no parameter of that name
    Valid, // JSON of the record
    Broken // there, but not JSON of the record
};

template <typename T> struct RouteArgument
{
    RouteArgumentStatus status = RouteArgumentStatus::Missing;
    std::optional<T> record; // only when Valid
};

// The first value of a parameter; absent when the route has none of that
// name. A name given without "=" has the empty value.
std::optional<QString> firstParameter(const RouteParameters &parameters, const QString &name);

// The record arguments of the routes, read with the records' JSON forms
// ("song" also resolves the episode's audio address on the current hosts).
RouteArgument<Song> songArgument(const RouteParameters &parameters);
RouteArgument<Artist> artistArgument(const RouteParameters &parameters);
RouteArgument<Album> albumArgument(const RouteParameters &parameters);
RouteArgument<AlbumCategory> albumCategoryArgument(const RouteParameters &parameters);
