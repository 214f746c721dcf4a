#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "exceptions.h"
#include "search.h"

class QNetworkAccessManager;

namespace kesapp_api {

// Client of the catalogue search service. Sends one GET per search on the
// HTTP client it is given (shared for the whole run, not owned) and turns
// the answer into a Search. Errors, in the order they can arise:
// HttpException, HttpRequestFailure, JsonDecodeException,
// JsonDeserializationException. Nothing is retried or cached; calls are
// independent and may overlap.
//
// An answer body over maxAnswerBytes is an HttpException naming the cap;
// reading stops as soon as the announced length or the bytes received pass
// it.
class KesappApiClient
{
public:
    // A search answer is a few pages of records; 1 MB leaves ample room.
    static constexpr qint64 kMaxAnswerBytes = qint64(1) << 20;

    explicit KesappApiClient(QNetworkAccessManager *httpClient, QString host = builtInHost(),
        qint64 maxAnswerBytes = kMaxAnswerBytes);

    // The search service host this build was made for ("name[:port]").
    static QString builtInHost();

    QNetworkAccessManager *httpClient() const;
    QString host() const { return m_host; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    QCoro::Task<Search> search(QString term);
    QCoro::Task<Search> _fetchSearch(QUrl address);

private:
    QPointer<QNetworkAccessManager> m_httpClient;
    QString m_host;
    qint64 m_maxAnswerBytes;
};

} // namespace kesapp_api
