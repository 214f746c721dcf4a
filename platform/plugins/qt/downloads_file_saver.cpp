#include "downloads_file_saver.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>
#include <utility>

#include "net/capped_request.h"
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

    bool cancelled = false;
    QString writeError;
    net::RequestOptions options;
    options.stallTimeout = stallTimeout;
    // Each piece goes to disk as it arrives; an error page never does.
    options.sink = [&](const QByteArray &piece) {
        if (file.write(piece) == piece.size())
            return true;
        writeError = file.errorString();
        return false;
    };
    options.progress = [&](qint64 received, qint64 total) {
        if (guardedControl)
            guardedControl->reportProgress(received, total);
    };
    net::CappedRequest request(manager.get(), QNetworkRequest(url), std::move(options));

    // The handler refers to this frame: it must not outlive it.
    QObject context;
    if (guardedControl) {
        QObject::connect(guardedControl, &FileSaveControl::cancelRequested, &context, [&] {
            cancelled = true;
            request.abort();
        });
    }

    QCoro::Task<net::RequestResult> sending = request.send();
    const net::RequestResult reply = co_await std::move(sending);

    if (cancelled) {
        file.cancelWriting();
        throw FileSaveCancelled((what + QStringLiteral(": cancelled")).toStdString());
    }
    if (!writeError.isEmpty()) {
        file.cancelWriting();
        fail(QStringLiteral("cannot write %1: %2").arg(path, writeError));
    }
    using Failure = net::RequestResult::Failure;
    if (reply.failure == Failure::HttpStatus) {
        file.cancelWriting();
        fail(what + QStringLiteral(": status %1").arg(reply.status));
    }
    if (!reply.ok()) {
        // No answer, a broken one, or a refused certificate.
        file.cancelWriting();
        if (reply.failure == Failure::TimedOut || reply.networkError == QNetworkReply::OperationCanceledError
            || reply.networkError == QNetworkReply::TimeoutError)
            fail(what + QStringLiteral(": no data for %1 s").arg(stallTimeout.count() / 1000));
        fail(what + QStringLiteral(": ") + reply.errorString);
    }
    if (!file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    qDebug().noquote() << "saved" << url.toDisplayString() << "to" << path;
    co_return path;
}
