#include "router.h"

#include <QDebug>
#include <QWidget>

#include <exception>

namespace {

// Value of one hex digit in either case, or -1 for any other character.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "+" is a space; "%XX" is a byte; a "%" without two hex digits stays as
// written (Qt's decoder would turn it into a stray byte).
QString decodeComponent(const QString &text)
{
    // Works on UTF-8 bytes, so escapes of a multi-byte character such as "%C3%A9" join back into
    // one character at the end.
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && hexValue(in[i + 1]) >= 0 && hexValue(in[i + 2]) >= 0) {
            out += char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return QString::fromUtf8(out);
}

} // namespace

void Router::define(const QString &path, RouteHandler handler, PageTransition transition)
{
    // Defining a path again replaces its handler and transition.
    m_routes.insert(path, Route { std::move(handler), transition });
}

void Router::setNotFoundHandler(RouteHandler handler)
{
    m_notFound = std::move(handler);
}

RouteParameters Router::parseQuery(const QString &query)
{
    RouteParameters parameters;
    // Empty pairs, from "&&" or a trailing "&", are dropped.
    const QStringList pairs = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        // Only the first '=' splits: "a=b=c" gives a the value "b=c", and a pair without '=' gets
        // an empty value.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString name = decodeComponent(equals < 0 ? pair : pair.left(equals));
        const QString value = equals < 0 ? QString() : decodeComponent(pair.mid(equals + 1));
        // Repeated names append, so "t=1&t=2" gives t: ["1", "2"].
        parameters[name].append(value);
    }
    return parameters;
}

Router::Match Router::match(const QString &routeName) const
{
    Match result;
    const qsizetype question = routeName.indexOf(QLatin1Char('?'));
    // The path is compared as written, without decoding; everything after the first '?' is the
    // query.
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
    // The name keeps its query string.
    route.name = routeName;
    RouteHandler handler;
    if (found.found) {
        const Route &entry = m_routes[found.path];
        handler = entry.handler;
        route.transition = entry.transition;
    } else {
        handler = m_notFound;
        // The not-found handler gets the same parsed parameters, and its page appears without
        // animation.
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
