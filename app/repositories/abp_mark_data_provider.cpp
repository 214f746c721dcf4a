/*
 * Builds the JSON bodies of the usage marks and posts each one to the count service. Bodies are
 * ordered_json objects, so members go out in the order they are set; absent optional fields become
 * JSON null, and dump turns the object into compact UTF-8 bytes. Each public mark builds its body,
 * then awaits post, which logs the service's answer.
 */
#include "abp_mark_data_provider.h"

#include <QDebug>
#include <QUrl>

#include <nlohmann/json.hpp>

#include "config/global_cdn_config.h"
#include "utils/http_access.h"

namespace {

QByteArray dump(const nlohmann::ordered_json &value)
{
    // Indent -1 gives one line with no added spaces; ensure_ascii false keeps Chinese text as
    // UTF-8 rather than escapes, and invalid UTF-8 is replaced instead of throwing.
    const std::string text = value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

nlohmann::ordered_json orNull(const std::optional<qint64> &v)
{
    return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr);
}

nlohmann::ordered_json orNull(const std::optional<QString> &v)
{
    return v ? nlohmann::ordered_json(v->toStdString()) : nlohmann::ordered_json(nullptr);
}

QString describe(const Song &song)
{
    // Absent fields print as the word null, so the log line always carries all six fields.
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("null"); };
    const auto number
        = [](const std::optional<qint64> &v) { return v ? QString::number(*v) : QStringLiteral("null"); };
    return QStringLiteral("Song(id: %1, title: %2, artistId: %3, artistName: %4, albumId: %5, path: %6)")
        .arg(QString::number(song.id), text(song.title), number(song.artistId), text(song.artistName),
            number(song.albumId), song.path);
}

} // namespace

QByteArray AbpMarkDataProvider::appBody()
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["appType"] = appType;
    return dump(body);
}

QByteArray AbpMarkDataProvider::songBody(const Song &song)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["appType"] = appType;
    body["songId"] = song.id;
    // For a song with id 7, no album and artist 3, the body starts
    // {"appType":6,"songId":7,"albumId":null,"artistId":3, and sermonTitle is null too when the
    // artist name is absent.
    body["albumId"] = orNull(song.albumId);
    body["artistId"] = orNull(song.artistId);
    // The service files the programme or speaker under this name.
    body["sermonTitle"] = orNull(song.artistName);
    return dump(body);
}

QCoro::Task<> AbpMarkDataProvider::post(QString path, QByteArray body)
{
    const QUrl url(QStringLiteral("https://count.") + GlobalCdnConfig::settings().dtUrl + path);
    // Nothing here catches: whatever the request raises reaches the caller's await, and the answer
    // is logged only once it has arrived.
    const HttpBody response = co_await HttpAccess::postJsonOnline(url, std::move(body));
    qDebug().noquote() << QString::fromUtf8(response.data);
}

QCoro::Task<> AbpMarkDataProvider::markAppOpened()
{
    qDebug().noquote() << "markAppOpened";
    qDebug().noquote() << "getAbpAppType(): " + QString::number(appType);
    co_await post(QStringLiteral("/api/app/app/mark-app-opened"), appBody());
}

QCoro::Task<> AbpMarkDataProvider::markAppShared()
{
    co_await post(QStringLiteral("/api/app/app/mark-app-shared"), appBody());
}

QCoro::Task<> AbpMarkDataProvider::markSongPlayed(Song song)
{
    qDebug().noquote() << "markSongPlayed" << describe(song);
    co_await post(QStringLiteral("/api/app/song/mark-song-played"), songBody(song));
}

QCoro::Task<> AbpMarkDataProvider::markSongShared(Song song)
{
    co_await post(QStringLiteral("/api/app/song/mark-song-shared"), songBody(song));
}

QCoro::Task<> AbpMarkDataProvider::markSongDownloaded(Song song)
{
    qDebug().noquote() << "markSongDownloaded" << describe(song);
    co_await post(QStringLiteral("/api/app/song/mark-song-downloaded"), songBody(song));
}
