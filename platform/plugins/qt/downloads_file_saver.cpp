#include "downloads_file_saver.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <memory>
#include <utility>

#include <qcoro/qcoronetworkreply.h>

#include "path_provider.h"
#include "plugin_registry.h"

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

bool isUnsafeChar(QChar c)
{
    const char16_t u = c.unicode();
    // Bidirectional embeddings, overrides and isolates would let a name show
    // another extension than the one it has ("a\u202Egpj.mp3").
    const bool bidiControl = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control
        || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || bidiControl;
}

// Bytes of UTF-8 for the character starting at i (a surrogate pair counts
// as one character); sets length to its UTF-16 units.
qsizetype utf8Bytes(const QString &s, qsizetype i, qsizetype &length)
{
    const char16_t u = s.at(i).unicode();
    length = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
        length = 2;
        return 4;
    }
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

} // namespace

QString DownloadsFileSaver::safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            safe += c;
            safe += name.at(++i);
        } else if (c.isSurrogate() || isUnsafeChar(c)) {
            // A lone surrogate has no file-name encoding either.
            safe += QLatin1Char('_');
        } else {
            safe += c;
        }
    }
    // A leading dot hides the file, and "." and ".." name folders.
    for (qsizetype i = 0; i < safe.size() && safe.at(i) == QLatin1Char('.'); ++i)
        safe[i] = QLatin1Char('_');
    if (safe.isEmpty())
        return QStringLiteral("download");
    if (safe.toUtf8().size() <= maxNameBytes)
        return safe;

    // Too long: cut the stem, keep a short extension (".mp3").
    QString extension;
    const qsizetype dot = safe.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && safe.size() - dot <= 16)
        extension = safe.mid(dot);
    const QString stem = safe.left(safe.size() - extension.size());
    const qsizetype budget = maxNameBytes - extension.toUtf8().size();
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < stem.size()) {
        qsizetype length = 0;
        const qsizetype b = utf8Bytes(stem, end, length);
        if (bytes + b > budget)
            break;
        bytes += b;
        end += length;
    }
    return stem.left(end) + extension;
}

QString DownloadsFileSaver::downloadsDirectory()
{
    // The path provider names the user's folders (and tests move them);
    // without one, the desktop's own downloads folder.
    if (auto *paths = PluginRegistry::instance().find<PathProvider>()) {
        const QString dir = paths->downloadsDirectory();
        if (!dir.isEmpty())
            return dir;
    }
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

QCoro::Task<QString> DownloadsFileSaver::saveFromUrl(QUrl url, QString fileName, FileSaveControl *control)
{
    // Everything this save needs lives in this frame: the saver may be
    // destroyed while a save runs.
    const QPointer<FileSaveControl> guardedControl(control);
    const QString what = QStringLiteral("download %1").arg(url.toDisplayString());
    if (guardedControl && guardedControl->isCancelled())
        throw FileSaveCancelled((what + QStringLiteral(": cancelled")).toStdString());
    if (!isWebAddress(url))
        fail(what + QStringLiteral(": not a web address"));

    const QString dir = downloadsDirectory();
    if (dir.isEmpty())
        fail(what + QStringLiteral(": no downloads folder"));
    if (!QDir().mkpath(dir))
        fail(what + QStringLiteral(": cannot create the folder %1").arg(dir));
    const QString path = QDir(dir).absoluteFilePath(safeFileName(fileName));
    // The name was made safe above; this only guards that promise.
    if (QFileInfo(path).absolutePath() != QDir(dir).absolutePath())
        fail(what + QStringLiteral(": the name leaves the downloads folder"));

    // Written beside the target and renamed over it on commit: until then
    // a file that already has the name stays as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));

    // A fresh client per save: nothing is shared with other requests.
    // Deleted later, never at once: this frame may resume from inside the
    // reply's own finished signal.
    const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager *)> manager(
        new QNetworkAccessManager, [](QNetworkAccessManager *m) { m->deleteLater(); });
    QNetworkRequest request(url);
    // Qt 6.4's client never finishes a request whose connection drops in the
    // middle of an answer once HTTP/2 was offered; on HTTP/1.1 the same drop
    // ends the request with an error.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(int(stallTimeout.count()));
    const QPointer<QNetworkReply> reply = manager->get(request);

    bool cancelled = false;
    QString writeError;
    auto isSuccess = [&reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        return status >= 200 && status <= 299;
    };
    // Aborts are queued: abort() finishes the reply at once, and this frame
    // must not resume from inside one of its own handlers.
    auto abortLater
        = [&reply] { QMetaObject::invokeMethod(reply.data(), &QNetworkReply::abort, Qt::QueuedConnection); };
    // Each piece goes to disk as it arrives; an error page never does.
    auto drain = [&] {
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty() || !writeError.isEmpty() || cancelled || !isSuccess())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeError = file.errorString();
            abortLater();
        }
    };

    QList<QMetaObject::Connection> connections;
    connections << QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
    connections << QObject::connect(
        reply, &QNetworkReply::downloadProgress, reply, [&](qint64 received, qint64 total) {
            if (guardedControl && isSuccess())
                guardedControl->reportProgress(received, total);
        });
    if (guardedControl) {
        connections << QObject::connect(guardedControl, &FileSaveControl::cancelRequested, reply, [&] {
            cancelled = true;
            abortLater();
        });
    }
    // The handlers above refer to this frame: none may outlive it.
    const auto disconnectAll = qScopeGuard([&connections] {
        for (const auto &c : std::as_const(connections))
            QObject::disconnect(c);
    });

    co_await reply.data();

    if (!cancelled)
        drain();
    if (cancelled) {
        file.cancelWriting();
        throw FileSaveCancelled((what + QStringLiteral(": cancelled")).toStdString());
    }
    if (!writeError.isEmpty()) {
        file.cancelWriting();
        fail(QStringLiteral("cannot write %1: %2").arg(path, writeError));
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    if (status != 0 && !isSuccess()) {
        file.cancelWriting();
        fail(what + QStringLiteral(": status %1").arg(status));
    }
    if (error != QNetworkReply::NoError || status == 0) {
        // No answer, a broken one, or a refused certificate.
        file.cancelWriting();
        if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
            fail(what + QStringLiteral(": no data for %1 s").arg(stallTimeout.count() / 1000));
        fail(what + QStringLiteral(": ") + reply->errorString());
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    qDebug().noquote() << "saved" << url.toDisplayString() << "to" << path;
    co_return path;
}
