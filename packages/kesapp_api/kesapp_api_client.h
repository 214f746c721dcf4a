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
class KesappApiClient
{
public:
    explicit KesappApiClient(QNetworkAccessManager *httpClient, QString host = builtInHost());

    // The search service host this build was made for ("name[:port]").
    static QString builtInHost();

    QNetworkAccessManager *httpClient() const;
    QString host() const { return m_host; }

    QCoro::Task<Search> search(QString term);
    QCoro::Task<Search> _fetchSearch(QUrl address);

private:
    QPointer<QNetworkAccessManager> m_httpClient;
    QString m_host;
};

} // namespace kesapp_api
