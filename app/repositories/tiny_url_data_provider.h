#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"

// Asks the short-link service for a short code of a page address.
class KESAPP3_CORE_EXPORT TinyUrlDataProvider
{
public:
    // The code, or the address itself when the service answered without one
    // (empty body, "tinyUrl" absent, null or empty). Throws HttpError (no
    // connection, unsuccessful status) or JsonFormatError (body that is not a
    // JSON object).
    QCoro::Task<QString> fetchTinyUrlOnline(QString address);

    // As above, but nothing instead of the address when there is no code, so
    // callers can tell a code from the address they passed in.
    QCoro::Task<std::optional<QString>> fetchTinyUrlCodeOnline(QString address);

    // {"fullUrl": address} as sent: one member, raw UTF-8.
    static QByteArray requestBody(const QString &address);
};
