#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>

#include "page_route.h"
#include "platform_export.h"

class QWidget;

// Parameters of a route's query string: every value of a name, in order.
using RouteParameters = QMap<QString, QStringList>;
// Builds the screen of a route; nullptr means "no screen".
using RouteHandler = std::function<QWidget *(QWidget *context, const RouteParameters &parameters)>;

// Matches route names (a path with an optional query string) against the
// paths defined on it and builds the page route of the match.
class LUMORA_PLATFORM_EXPORT Router
{
public:
    struct Match
    {
        QString path;
        RouteParameters parameters;
        bool found = false;
    };

    void define(const QString &path, RouteHandler handler,
        PageTransition transition = PageTransition::SlideFromBottom);
    void setNotFoundHandler(RouteHandler handler);
    bool hasRoute(const QString &path) const { return m_routes.contains(path); }

    Match match(const QString &routeName) const;
    // Runs the handler of the match (or the not-found handler). A handler
    // that yields no screen, or fails, gives an empty page: a route name
    // that came from outside never takes the app down.
    PageRoute generate(QWidget *context, const QString &routeName) const;

    // "a=1&b=x+y&c" -> {a: [1], b: ["x y"], c: [""]}; "+" reads as a space
    // and percent-escapes are decoded, in names and values alike.
    static RouteParameters parseQuery(const QString &query);

private:
    struct Route
    {
        RouteHandler handler;
        PageTransition transition;
    };
    QMap<QString, Route> m_routes;
    RouteHandler m_notFound;
};
