#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <utility>

#include "kesapp3_core_export.h"
#include "utils/http_access.h"
#include "utils/parse_list.h"

// The remote catalogue lists: JSON arrays of record objects on the
// configured catalogue hosts, fetched one-shot and parsed on the UI thread.

namespace remote_list {

// "https://" + setting + path; path begins with "/".
KESAPP3_CORE_EXPORT QUrl address(const QString &setting, const QString &path);

// The largest list answer read: 64 MB, far above the biggest catalogue
// file; a larger answer is an HttpError and nothing of it is kept.
inline constexpr qint64 kMaxAnswerBytes = qint64(64) << 20;
KESAPP3_CORE_EXPORT qint64 maxAnswerBytes();
// Tests only: a small cap, so the cut-off can be shown without 64 MB
// answers; 0 restores kMaxAnswerBytes.
KESAPP3_CORE_EXPORT void setMaxAnswerBytesForTesting(qint64 bytes);

// The one-shot GET of a list file at address(setting, path), capped at
// maxAnswerBytes().
KESAPP3_CORE_EXPORT QCoro::Task<HttpBody> get(const QString &setting, const QString &path);

// A programme's short name as one segment of a file name: characters that
// would change what is requested ("/", "?", "#", "%", spaces, ...) are
// percent-encoded, so a name taken from a shared link can only name a file
// of that programme. Plain names pass unchanged.
KESAPP3_CORE_EXPORT QString fileKey(const QString &name);

// Throws JsonFormatError unless the answer declared JSON: a text or HTML
// page where a list is expected is an error.
KESAPP3_CORE_EXPORT void requireJsonAnswer(const HttpBody &body);

// Whether a decoded answer holds nothing: null, or a value of length 0 (an
// empty array, object or string). Hosts answer an empty list in any of
// these forms.
KESAPP3_CORE_EXPORT bool isEmptyAnswer(simdjson::dom::element root);

// A list answer parsed with fn (element -> T), in file order; nothing when
// the answer is empty (no body, or isEmptyAnswer): callers then return what
// they have and leave their cache alone. Throws JsonFormatError for any
// other answer that is not a JSON array of objects, and for any element
// that fails its form.
template <typename T, typename Fn> std::optional<QList<T>> parseAnswer(const HttpBody &body, Fn &&fn)
{
    if (body.isNone())
        return std::nullopt;
    requireJsonAnswer(body);
    const auto doc = json::Document::parse(body.data);
    if (isEmptyAnswer(doc->root()))
        return std::nullopt;
    const simdjson::dom::array array = json::requireArrayRoot(doc->root());
    return json::parseElements<T>(array, std::forward<Fn>(fn));
}

} // namespace remote_list
