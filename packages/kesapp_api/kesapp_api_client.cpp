#include "kesapp_api_client.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <string>

#include "net/capped_request.h"

#ifndef LUMORA_SEARCH_HOST
#error "LUMORA_SEARCH_HOST must name the search service host"
#endif

namespace kesapp_api {

namespace {

const char searchPath[] = "/api/app/song/filter-artist-album-song";

// A form-style query value: UTF-8, everything but letters, digits and
// "-._~" percent-encoded, a space as "+". Done by hand because QUrl would
// leave "&", "+" and "=" alone inside a query.
QByteArray encodeQueryValue(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = value.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[byte >> 4]);
            out.append(hex[byte & 0x0F]);
        }
    }
    return out;
}

std::string describe(const QUrl &address)
{
    return "GET " + address.toString(QUrl::RemoveUserInfo).toStdString();
}

// "1 MB" for whole megabytes, otherwise the bytes.
std::string describeCap(qint64 bytes)
{
    constexpr qint64 mb = qint64(1) << 20;
    if (bytes >= mb && bytes % mb == 0)
        return std::to_string(bytes / mb) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Failures of the request itself, as opposed to the error Qt derives from
// an HTTP status it did receive.
bool isTransferError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// The "charset" parameter of a content type, unquoted; empty when none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        const qsizetype eq = param.indexOf('=');
        if (eq < 0 || param.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray value = param.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).trimmed();
        return value;
    }
    return {};
}

// The body as text, strictly: bytes that are not valid in the declared
// character set fail. ISO-8859-1 when none is declared or the declared one
// is unknown here.
QString decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset = charsetOf(contentType);
    // "locale"/"system" name this machine's encoding, not the sender's.
    if (charset.isEmpty()
        || QStringConverter::encodingForName(charset.constData()) == QStringConverter::System
        || !QStringDecoder(charset.constData()).isValid())
        charset = QByteArrayLiteral("ISO-8859-1");
    // Built in place, never moved: in Qt 6.4 a moved ICU-backed decoder
    // still reports its errors to the state it was moved from.
    QStringDecoder decoder(charset.constData(), QStringDecoder::Flag::Stateless);

    const QString text = decoder.decode(body);
    const std::string name = decoder.name() ? decoder.name() : "?";
    if (decoder.hasError())
        throw JsonDecodeException("body is not valid " + name + " text");
    // Qt's UTF-16 and UTF-32 decoders flag neither a cut-off last unit nor a
    // stray surrogate, so check both here.
    const QByteArray upper = QByteArray(name.c_str()).toUpper();
    const qsizetype unit = upper.startsWith("UTF-32") ? 4 : upper.startsWith("UTF-16") ? 2 : 1;
    if (body.size() % unit != 0 || !QStringView(text).isValidUtf16())
        throw JsonDecodeException("body is not valid " + name + " text");
    return text;
}

Search parseSearch(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    // parse() copies into its own padded buffer.
    if (const auto error = parser.parse(utf8.constData(), std::size_t(utf8.size()), true).get(root))
        throw JsonDecodeException(std::string("body is not JSON: ") + simdjson::error_message(error));
    try {
        return Search::fromJson(root);
    } catch (const JsonDeserializationException &) {
        throw;
    } catch (const std::exception &e) {
        throw JsonDeserializationException(e.what());
    }
}

} // namespace

KesappApiClient::KesappApiClient(QNetworkAccessManager *httpClient, QString host, qint64 maxAnswerBytes)
    : m_httpClient(httpClient)
    , m_host(std::move(host))
    , m_maxAnswerBytes(maxAnswerBytes)
{ }

QNetworkAccessManager *KesappApiClient::httpClient() const
{
    return m_httpClient.data();
}

QString KesappApiClient::builtInHost()
{
    return QStringLiteral(LUMORA_SEARCH_HOST);
}

QCoro::Task<Search> KesappApiClient::search(QString term)
{
    // Already encoded: StrictMode keeps QUrl from decoding or re-encoding
    // any of it, so the query goes out byte for byte.
    const QByteArray encoded
        = "https://" + m_host.toUtf8() + searchPath + "?filter=" + encodeQueryValue(term);
    co_return co_await _fetchSearch(QUrl::fromEncoded(encoded, QUrl::StrictMode));
}

QCoro::Task<Search> KesappApiClient::_fetchSearch(QUrl address)
{
    if (!m_httpClient)
        throw HttpException(describe(address) + ": no HTTP client");
    if (!address.isValid())
        throw HttpException(describe(address) + ": invalid address");

    // HTTP/2 stays off (the request sees to it): on HTTP/1.1 a connection
    // dropped in the middle of an answer ends the request with an error,
    // which becomes HttpException.
    const qint64 cap = m_maxAnswerBytes;
    net::RequestOptions options;
    options.maxBytes = cap;
    QCoro::Task<net::RequestResult> sending = net::fetch(m_httpClient, QNetworkRequest(address), options);
    const net::RequestResult reply = co_await std::move(sending);

    const int status = reply.status;
    const auto tooLarge = [&] {
        return HttpException(describe(address) + ": answer larger than the " + describeCap(cap) + " limit");
    };
    // Cut off for its size; a failed status still says more than the size.
    if (reply.tooLarge && status != 0) {
        if (status != 200)
            throw HttpRequestFailure(status, describe(address) + ": status " + std::to_string(status));
        throw tooLarge();
    }
    const QNetworkReply::NetworkError error = reply.networkError;
    if (status == 0 || isTransferError(error))
        throw HttpException(describe(address) + ": " + reply.errorString.toStdString());
    if (status != 200)
        throw HttpRequestFailure(status, describe(address) + ": status " + std::to_string(status));
    if (error != QNetworkReply::NoError)
        throw HttpException(describe(address) + ": " + reply.errorString.toStdString());

    const QByteArray &body = reply.body;
    try {
        co_return parseSearch(decodeBody(body, reply.header("Content-Type")));
    } catch (const JsonDecodeException &e) {
        throw JsonDecodeException(describe(address) + ": " + e.what());
    } catch (const JsonDeserializationException &e) {
        throw JsonDeserializationException(describe(address) + ": " + e.what());
    }
}

} // namespace kesapp_api
