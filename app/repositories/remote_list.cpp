/*
 * Helpers for the remote catalogue lists. They build the https address, run the one-shot GET
 * capped at a settable answer size, percent-encode a name segment, and decide whether a decoded
 * answer is empty or not JSON.
 */
#include "remote_list.h"

#include "json/json_reader.h"

namespace remote_list {

QUrl address(const QString &setting, const QString &path)
{
    return QUrl(QStringLiteral("https://") + setting + path);
}

namespace {
// A process-wide cap read by get(); it starts at kMaxAnswerBytes and only
// setMaxAnswerBytesForTesting changes it.
qint64 g_maxAnswerBytes = kMaxAnswerBytes;
} // namespace

qint64 maxAnswerBytes()
{
    return g_maxAnswerBytes;
}

void setMaxAnswerBytesForTesting(qint64 bytes)
{
    // Zero or a negative value restores the default, e.g. setMaxAnswerBytesForTesting(0) gives 64
    // MB again.
    g_maxAnswerBytes = bytes > 0 ? bytes : kMaxAnswerBytes;
}

QCoro::Task<HttpBody> get(const QString &setting, const QString &path)
{
    return HttpAccess::getOnline(address(setting, path), maxAnswerBytes());
}

QString fileKey(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

bool isEmptyAnswer(simdjson::dom::element root)
{
    using Type = simdjson::dom::element_type;
    switch (root.type()) {
    case Type::NULL_VALUE:
        return true;
    case Type::ARRAY: {
        simdjson::dom::array array;
        return root.get_array().get(array) == simdjson::SUCCESS && array.size() == 0;
    }
    case Type::OBJECT: {
        simdjson::dom::object object;
        return root.get_object().get(object) == simdjson::SUCCESS && object.size() == 0;
    }
    case Type::STRING: {
        std::string_view text;
        return root.get_string().get(text) == simdjson::SUCCESS && text.empty();
    }
    default:
        return false;
    }
}

void requireJsonAnswer(const HttpBody &body)
{
    if (!body.isJson())
        throw JsonFormatError("expected a JSON array, got a non-JSON answer");
}

} // namespace remote_list
