/*
 * Turns a route's query parameters into the screen to show. readArgument takes the first value of
 * a named parameter, parses it as JSON and passes the root element to the record's fromJson. It
 * sorts the outcome into Missing, Valid or Broken, and the four *Argument functions bind it to
 * their parameter name and record type. Each handler is a lambda kept in a function-local static
 * RouteHandler and returns a newly allocated screen. Most of them fall back to SplashPage when
 * there is no record. Only the player handler uses the context widget, to find the SongModel whose
 * queue it replaces.
 */
#include "route_handlers.h"

#include <QDebug>

#include <exception>

#include "page/player_page.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_category_detail_sliver_screen.h"
#include "screens/album_detail_screen.h"
#include "screens/artist_detail_screen.h"
#include "screens/demo_page.h"
#include "screens/splash_page.h"
#include "json/json_reader.h"

namespace {

// Names looked up in the query. Each record route reads the parameter named like itself, and the
// short-name route reads "p".
const QString kResult = QStringLiteral("result");
const QString kSong = QStringLiteral("song");
const QString kArtist = QStringLiteral("artist");
const QString kShortName = QStringLiteral("p");
const QString kAlbum = QStringLiteral("album");
const QString kAlbumCategory = QStringLiteral("albumCategory");

template <typename T, typename Read>
RouteArgument<T> readArgument(const RouteParameters &parameters, const QString &name, Read read)
{
    // A key with an empty value list also counts as missing here, through firstParameter.
    const std::optional<QString> text = firstParameter(parameters, name);
    if (!text)
        return {};
    // Anything thrown as std::exception, by the parse or by read, is caught, so either failure
    // gives Broken. read runs while document is still alive, because the element it receives
    // refers into that document.
    try {
        const auto document = json::Document::parse(text->toUtf8());
        return { RouteArgumentStatus::Valid, read(document->root()) };
    } catch (const std::exception &e) {
        qDebug().noquote() << "route argument" << name << "is not a record:" << e.what();
        // Broken carries no record, so a handler that tests only record treats it like Missing.
        return { RouteArgumentStatus::Broken, std::nullopt };
    }
}

} // namespace

std::optional<QString> firstParameter(const RouteParameters &parameters, const QString &name)
{
    const auto found = parameters.constFind(name);
    // A key present with no values behaves like an absent key. With several values only the first
    // stored one is returned, and an empty first value is still returned as a value.
    if (found == parameters.cend() || found->isEmpty())
        return std::nullopt;
    return found->first();
}

RouteArgument<Song> songArgument(const RouteParameters &parameters)
{
    // Each of these wrappers only chooses the parameter name and the fromJson to apply to the
    // parsed root.
    return readArgument<Song>(
        parameters, kSong, [](simdjson::dom::element el) { return Song::fromJson(el); });
}

RouteArgument<Artist> artistArgument(const RouteParameters &parameters)
{
    return readArgument<Artist>(
        parameters, kArtist, [](simdjson::dom::element el) { return Artist::fromJson(el); });
}

RouteArgument<Album> albumArgument(const RouteParameters &parameters)
{
    return readArgument<Album>(
        parameters, kAlbum, [](simdjson::dom::element el) { return Album::fromJson(el); });
}

RouteArgument<AlbumCategory> albumCategoryArgument(const RouteParameters &parameters)
{
    return readArgument<AlbumCategory>(
        parameters, kAlbumCategory, [](simdjson::dom::element el) { return AlbumCategory::fromJson(el); });
}

const RouteHandler &rootHandler()
{
    static const RouteHandler handler
        = [](QWidget *, const RouteParameters &) -> QWidget * { return new SplashPage; };
    return handler;
}

const RouteHandler &demoRouteHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &parameters) -> QWidget * {
        // The first constructor argument is always an empty string. The result parameter is passed
        // on as it is, whether present or absent.
        return new DemoPage(QString(), firstParameter(parameters, kResult));
    };
    return handler;
}

const RouteHandler &playerRouteHandler()
{
    static const RouteHandler handler = [](QWidget *context, const RouteParameters &parameters) -> QWidget * {
        const RouteArgument<Song> song = songArgument(parameters);
        // The switch covers all three statuses with no default, so adding a status would leave it
        // unhandled until a case is written.
        switch (song.status) {
        case RouteArgumentStatus::Broken:
            // Not a guess at what to play: the queue is left alone.
            return new SplashPage;
        case RouteArgumentStatus::Valid: {
            // The queue becomes this one episode; the player starts it.
            const std::shared_ptr<SongModel> model = Scope::lookupFrom<SongModel>(context);
            // setSongs comes before setCurrentIndex, so index 0 refers to the one-entry queue just
            // installed.
            model->setSongs({ *song.record });
            model->setCurrentIndex(0);
            break;
        }
        case RouteArgumentStatus::Missing:
            // The queue stays as it is; the player starts its current entry.
            break;
        }
        // Valid and Missing both end here with autoplay on; only Broken avoids the player.
        return new PlayPage(true);
    };
    return handler;
}

const RouteHandler &artistRouteHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &parameters) -> QWidget * {
        const RouteArgument<Artist> artist = artistArgument(parameters);
        // Tests record, not status, so Missing and Broken both lead to the splash page.
        if (!artist.record)
            return new SplashPage;
        return new ArtistDetailScreen(*artist.record);
    };
    return handler;
}

const RouteHandler &artistShortNameRouteHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &parameters) -> QWidget * {
        // Plain text: an empty value is a short name too (it finds no programme).
        const std::optional<QString> shortName = firstParameter(parameters, kShortName);
        if (!shortName)
            return new SplashPage;
        // The raw text goes to the constructor that takes a short name; no JSON parsing happens on
        // this route.
        return new ArtistDetailScreen(*shortName);
    };
    return handler;
}

const RouteHandler &albumRouteHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &parameters) -> QWidget * {
        const RouteArgument<Album> album = albumArgument(parameters);
        if (!album.record)
            return new SplashPage;
        // A route-opened album gets no category.
        return new AlbumDetailScreen(*album.record, std::nullopt);
    };
    return handler;
}

const RouteHandler &albumCategoryRouteHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &parameters) -> QWidget * {
        const RouteArgument<AlbumCategory> category = albumCategoryArgument(parameters);
        if (!category.record)
            return new SplashPage;
        return new AlbumCategoryDetailSliverScreen(*category.record);
    };
    return handler;
}

const RouteHandler &notFoundHandler()
{
    static const RouteHandler handler = [](QWidget *, const RouteParameters &) -> QWidget * {
        qDebug("ROUTE WAS NOT FOUND !!!");
        // nullptr means no screen; what happens next is up to the router.
        return nullptr;
    };
    return handler;
}
