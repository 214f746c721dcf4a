#include "router.h"

#include <QDebug>
#include <QUrl>
#include <QWidget>

#include <exception>

namespace {

QString decodeComponent(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

} // namespace

void Router::define(const QString &path, RouteHandler handler, PageTransition transition)
{
    m_routes.insert(path, Route { std::move(handler), transition });
}

void Router::setNotFoundHandler(RouteHandler handler)
{
    m_notFound = std::move(handler);
}

RouteParameters Router::parseQuery(const QString &query)
{
    RouteParameters parameters;
    const QStringList pairs = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = decodeComponent(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : decodeComponent(pair.mid(equals + 1));
        parameters[name].append(value);
    }
    return parameters;
}

Router::Match Router::match(const QString &routeName) const
{
    Match result;
    const qsizetype question = routeName.indexOf(QLatin1Char('?'));
    result.path = question < 0 ? routeName : routeName.left(question);
    if (question >= 0)
        result.parameters = parseQuery(routeName.mid(question + 1));
    result.found = m_routes.contains(result.path);
    return result;
}

PageRoute Router::generate(QWidget *context, const QString &routeName) const
{
    const Match found = match(routeName);
    PageRoute route;
    route.name = routeName;
    RouteHandler handler;
    if (found.found) {
        const Route &entry = m_routes[found.path];
        handler = entry.handler;
        route.transition = entry.transition;
    } else {
        handler = m_notFound;
        route.transition = PageTransition::None;
    }

    if (handler) {
        try {
            route.page = handler(context, found.parameters);
        } catch (const std::exception &e) {
            qDebug().noquote() << "route" << routeName << "failed:" << e.what();
            route.page = nullptr;
        }
    }
    if (!route.page) {
        // Nothing to show: an empty page on the shell's background.
        route.page = new QWidget;
        route.page->setObjectName(QStringLiteral("emptyRoutePage"));
    }
    return route;
}
