#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/song.h"

// Sends usage marks to the count service at "count." + the configured
// domain. Each mark is one POST with a JSON body; an unsuccessful request
// throws.
class KESAPP3_CORE_EXPORT AbpMarkDataProvider
{
public:
    static constexpr int appType = 6;

    QCoro::Task<> markAppOpened();
    QCoro::Task<> markAppShared();
    QCoro::Task<> markSongPlayed(Song song);
    QCoro::Task<> markSongShared(Song song);
    QCoro::Task<> markSongDownloaded(Song song);

    // Bodies as sent, members in the service's order.
    static QByteArray appBody();
    static QByteArray songBody(const Song &song);

private:
    QCoro::Task<> post(QString path, QByteArray body);
};
