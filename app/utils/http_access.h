#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <stdexcept>
#include <string>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"

// A connection failure or a status outside 200-299.
class HttpError : public std::runtime_error
{
public:
    HttpError(const std::string &what, int status = 0)
        : std::runtime_error(what)
        , m_status(status)
    { }
    int status() const { return m_status; }

private:
    int m_status;
};

// A response body as the callers rely on it: JSON when the response declared
// a JSON content type, plain text otherwise, nothing when empty.
struct KESAPP3_CORE_EXPORT HttpBody
{
    enum class Kind { None, Json, Text };
    Kind kind = Kind::None;
    QByteArray data;

    bool isNone() const { return kind == Kind::None; }
    bool isJson() const { return kind == Kind::Json; }
};

// One-shot requests: each uses a new client with default settings (no
// time-out of its own, no extra headers).
//
// Every answer body has a cap (maxBodyBytes): a larger answer is an
// HttpError naming the cap, and reading stops as soon as the announced
// length or the bytes received pass it, so a broken or hostile host cannot
// fill the memory.
namespace HttpAccess {
// Configuration, usage marks and short links: small JSON answers.
inline constexpr qint64 kDefaultMaxBodyBytes = qint64(1) << 20; // 1 MB

KESAPP3_CORE_EXPORT QCoro::Task<HttpBody> getOnline(QUrl url, qint64 maxBodyBytes = kDefaultMaxBodyBytes);
// body: a JSON object as text; sent with a JSON content type.
KESAPP3_CORE_EXPORT QCoro::Task<HttpBody> postJsonOnline(
    QUrl url, QByteArray body, qint64 maxBodyBytes = kDefaultMaxBodyBytes);
// "1 MB" for whole megabytes, otherwise the bytes: how errors name a cap.
KESAPP3_CORE_EXPORT QString describeCap(qint64 bytes);
// Whether a Content-Type header value names JSON.
KESAPP3_CORE_EXPORT bool isJsonContentType(const QByteArray &contentType);
} // namespace HttpAccess
