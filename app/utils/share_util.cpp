/*
 * Builds share texts and share-page addresses and runs the share flow. A page address is built
 * first. fetchShareLink then swaps it for a short link when the service returns a code, and
 * openShareSheet hands the finished text to the registered sheet. Daily episode audio under the
 * broadcaster's old prefix is moved onto the daily bucket and the configured hosts, using
 * deployment values read once into ShareRoles.
 */
#include "share_util.h"
#include "error_text.h"

#include <QDebug>
#include <QStringList>

#include <exception>

#include "config/deployment.h"
#include "plugin_registry.h"
#include "repositories/tiny_url_repository.h"
#include "share_sheet.h"

namespace {

struct ShareRoles
{
    QString broadcasterAudioPrefix;
    QString broadcasterRemappedPrefix;
    QString dailyAudioBucketHost;
    QStringList mergedCodes;
    QString mergedFolder;
    QString remappedFolder;

    // The values are read from the deployment on the first call and kept for the process; the
    // language runs that first initialisation once, even across threads.
    static const ShareRoles &instance()
    {
        static const ShareRoles roles {
            Deployment::value("broadcaster-audio-prefix"),
            Deployment::value("broadcaster-remapped-prefix"),
            Deployment::value("daily-audio-bucket-host"),
            Deployment::list("merged-codes"),
            Deployment::value("merged-folder"),
            Deployment::value("remapped-folder"),
        };
        return roles;
    }
};

QString https(const QString &setting)
{
    return QStringLiteral("https://") + setting;
}

// Hands the text to the registered share sheet; a host without one is a
// setup fault we log rather than crash on.
void openShareSheet(const QString &text, const QString &subject, const QRect &anchor)
{
    ShareSheet *sheet = PluginRegistry::instance().find<ShareSheet>();
    if (!sheet) {
        qDebug() << "share: no share sheet registered";
        return;
    }
    sheet->share(text, subject, anchor);
}

// The link for a page: the short link, or the page address itself when the
// service gives no code or cannot be reached.
QCoro::Task<QString> fetchShareLink(QString pageAddress)
{
    // The exception is kept and logged after the handler, so any failure of the request ends in a
    // debug line and the plain page address.
    std::exception_ptr error;
    try {
        TinyUrlRepository repository;
        const std::optional<QString> code = co_await repository.fetchTinyUrlCodeOnline(pageAddress);
        co_return shareLink(code, pageAddress);
    } catch (...) {
        error = std::current_exception();
    }
    qDebug() << "fetchTinyUrlOnline failed:" << describeError(error);
    co_return pageAddress;
}

} // namespace

QString shareAppSubject()
{
    return QStringLiteral("邀请您使用 Lumora APP");
}

QRect shareAnchorRect(const QRect &windowGeometry)
{
    return QRect(windowGeometry.topLeft(), QSize(windowGeometry.width(), windowGeometry.height() / 2));
}

QString shareAppPageUrl(const CdnSettings &cdn)
{
    return https(cdn.shareAudioUrl) + QStringLiteral("/share/share.html");
}

QString shareLink(const std::optional<QString> &code, const QString &pageAddress, const CdnSettings &cdn)
{
    // An empty code is treated like no code, so a share never carries the short-link host with
    // nothing after the slash.
    if (!code || code->isEmpty())
        return pageAddress;
    return https(cdn.tinyUrl) + QLatin1Char('/') + *code;
}

QString shareAppText(const QString &link)
{
    return shareAppSubject() + QStringLiteral("\n\n") + link;
}

QString shareSongText(const std::optional<QString> &author, const QString &name, const QString &link)
{
    return author.value_or(QString()) + QLatin1Char('\n') + name + QStringLiteral("\n\n") + link;
}

QString shareAudioSrc(const QString &src, const CdnSettings &cdn, const ResolveNow &now)
{
    const ShareRoles &roles = ShareRoles::instance();
    if (!src.startsWith(roles.broadcasterAudioPrefix))
        return src;

    // File names are programme code + yymmdd + a four-character extension.
    const qsizetype length = src.size();
    const qsizetype slash = src.lastIndexOf(QLatin1Char('/'));
    // At least one character of code must sit before the last ten characters, which are yymmdd
    // plus a four-character extension.
    if (length - 10 < slash + 1) {
        qDebug() << "share: audio file name too short for a daily programme:" << src;
        return src;
    }
    QString code = src.mid(slash + 1, length - 10 - (slash + 1));
    if (src.startsWith(roles.broadcasterRemappedPrefix))
        code = roles.remappedFolder;

    QString address = https(roles.dailyAudioBucketHost) + src.mid(slash);
    // When the configured audio host is the daily bucket itself, the address stays on the bucket
    // without a code folder.
    if (cdn.audio == roles.dailyAudioBucketHost)
        return address;

    if (roles.mergedCodes.contains(code))
        code = roles.mergedFolder;
    // The six characters before the extension are the date, 230115 in the example; this relies on
    // the extension being four characters long.
    const QStringView date = QStringView(address).mid(address.size() - 10, 6);
    const bool recent = now ? checkAfterDaySpan(date, *now) : checkAfterDaySpan(date);
    const QString host = recent ? cdn.recentAudio : cdn.audio;
    const qsizetype at = address.indexOf(roles.dailyAudioBucketHost);
    address.replace(at, roles.dailyAudioBucketHost.size(), host + QLatin1Char('/') + code);
    return address;
}

QString shareEpisodeSrc(const std::optional<QString> &src, const std::optional<Song> &song,
    const CdnSettings &cdn, const ResolveNow &now)
{
    // A WeChat voice id takes precedence over any audio address.
    if (song && song->wx) {
        QString wx = *song->wx;
        return wx.replace(QLatin1Char('='), QStringLiteral("dengyu"));
    }
    return src ? shareAudioSrc(*src, cdn, now) : QString();
}

QString shareSongPageUrl(const QString &name, const std::optional<QString> &author,
    const std::optional<QString> &poster, const std::optional<QString> &src, const std::optional<Song> &song,
    const CdnSettings &cdn, const ResolveNow &now)
{
    QString address = https(cdn.shareAudioUrl) + QStringLiteral("/share/share-audio-4.html");
    address += QStringLiteral("?name=") + encodeFullUri(name);
    address += QStringLiteral("&author=") + (author ? encodeFullUri(*author) : QString());
    // Poster and src are appended as they are; only name and author are percent-encoded.
    address += QStringLiteral("&poster=") + poster.value_or(QString());
    address += QStringLiteral("&src=") + shareEpisodeSrc(src, song, cdn, now);
    if (song)
        address += QStringLiteral("&id=") + QString::number(song->id);
    return address;
}

QCoro::Task<> shareAppTinyUrl(QRect anchor)
{
    // The sheet opens only after the short-link request settles, carrying either the short link or
    // the page address.
    const QString link = co_await fetchShareLink(shareAppPageUrl());
    openShareSheet(shareAppText(link), shareAppSubject(), anchor);
}

QCoro::Task<> shareSongTinyUrl(QRect anchor, std::optional<QString> author, QString name, QString pageAddress)
{
    const QString link = co_await fetchShareLink(pageAddress);
    openShareSheet(shareSongText(author, name, link), author.value_or(QString()), anchor);
}
