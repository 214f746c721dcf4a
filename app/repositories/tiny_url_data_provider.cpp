/*
 * Posts {"fullUrl": address} as JSON to the short-link host and reads the "tinyUrl" member of the
 * answer. fetchTinyUrlOnline falls back to the given address whenever fetchTinyUrlCodeOnline finds
 * no code.
 */
#include "tiny_url_data_provider.h"

#include <QDebug>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "config/global_cdn_config.h"
#include "models/tiny_url.h"
#include "utils/http_access.h"
#include "json/json_reader.h"

QByteArray TinyUrlDataProvider::requestBody(const QString &address)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["fullUrl"] = address.toStdString();
    // Addresses are valid UTF-16 from Qt; replace keeps a stray lone
    // surrogate from throwing instead of sending.
    const std::string text = body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QCoro::Task<std::optional<QString>> TinyUrlDataProvider::fetchTinyUrlCodeOnline(QString address)
{
    const QUrl url(QStringLiteral("https://") + GlobalCdnConfig::settings().tinyUrl + QStringLiteral("/"));
    const HttpBody answer = co_await HttpAccess::postJsonOnline(url, requestBody(address));
    if (answer.isNone())
        co_return std::nullopt;
    if (!answer.isJson())
        throw JsonFormatError("short-link answer: expected a JSON object, got text");
    const auto doc = json::Document::parse(answer.data);
    const TinyUrl tiny = TinyUrl::fromJson(doc->root());
    // An absent, null or empty code is treated the same as an empty answer.
    if (!tiny.tinyUrl || tiny.tinyUrl->isEmpty())
        co_return std::nullopt;
    co_return *tiny.tinyUrl;
}

QCoro::Task<QString> TinyUrlDataProvider::fetchTinyUrlOnline(QString address)
{
    const std::optional<QString> code = co_await fetchTinyUrlCodeOnline(address);
    co_return code.value_or(address);
}
