#include "remote_list.h"

#include "utils/json_reader.h"

namespace remote_list {

QUrl address(const QString &setting, const QString &path)
{
    return QUrl(QStringLiteral("https://") + setting + path);
}

QString fileKey(const QString &name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void requireJsonAnswer(const HttpBody &body)
{
    if (!body.isJson())
        throw JsonFormatError("expected a JSON array, got a non-JSON answer");
}

} // namespace remote_list
