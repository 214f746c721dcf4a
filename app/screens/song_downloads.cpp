#include "song_downloads.h"

#include <QApplication>
#include <QDebug>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "blocs/abp_mark_bloc.h"
#include "file_saver.h"
#include "plugin_registry.h"
#include "scope/scope.h"
#include "widgets/theme.h"
#include "widgets/toast.h"
#include "widgets/toast_layer.h"

const QString SongDownloads::downloadingText = QStringLiteral("音频下载中，请耐心等待音频下载完成...");
const QString SongDownloads::savedText = QStringLiteral("音频成功下载到目录：");
const QString SongDownloads::failedText = QStringLiteral("音频下载失败");

namespace {

// The row's window; once the row is gone, the app's active window.
QWidget *toastAnchor(const QPointer<QWidget> &context)
{
    return context ? context.data() : QApplication::activeWindow();
}

void showToast(const QPointer<QWidget> &context, const QString &text, std::chrono::milliseconds duration)
{
    // Colours are read when the toast shows: a theme change during a long
    // download is followed.
    const ColorScheme &scheme = Theme::current();
    ToastStyle style;
    style.duration = duration;
    style.background = scheme.background;
    style.textColor = scheme.secondary;
    style.fontSize = 12;
    Toast::show(toastAnchor(context), text, style);
}

// A cancelled download should not keep saying that it is downloading.
void withdrawDownloadingToast(const QPointer<QWidget> &context)
{
    QWidget *anchor = toastAnchor(context);
    ToastLayer *layer = anchor ? ToastLayer::of(anchor) : nullptr;
    if (layer && layer->currentText() == SongDownloads::downloadingText)
        layer->dismiss();
}

} // namespace

SongDownloads::SongDownloads(QObject *parent)
    : QObject(parent)
{ }

// Running downloads go on without this object: each checks it is still
// there before reporting back.
SongDownloads::~SongDownloads() = default;

void SongDownloads::start(QWidget *context, const Song &song, const QString &fileName)
{
    const quint64 ticket = ++m_lastTicket;
    Entry e;
    e.ticket = ticket;
    e.songId = song.id;
    m_running.append(e);
    Q_EMIT changed(song.id);
    // May finish before it returns (a save that fails at once).
    track(this, ticket, context, song, fileName);
}

bool SongDownloads::isRunning(qint64 songId) const
{
    return std::any_of(
        m_running.cbegin(), m_running.cend(), [songId](const Entry &e) { return e.songId == songId; });
}

std::optional<SongDownloads::Progress> SongDownloads::progress(qint64 songId) const
{
    for (auto it = m_running.crbegin(); it != m_running.crend(); ++it) {
        if (it->songId == songId)
            return it->progress;
    }
    return std::nullopt;
}

void SongDownloads::cancel(qint64 songId)
{
    // Cancelling may end a download (and change the list) at once: collect
    // the controls first.
    QList<QPointer<FileSaveControl>> controls;
    for (const Entry &e : std::as_const(m_running)) {
        if (e.songId == songId)
            controls.append(e.control);
    }
    for (const QPointer<FileSaveControl> &control : std::as_const(controls)) {
        if (control)
            control->cancel();
    }
}

SongDownloads::Entry *SongDownloads::entry(quint64 ticket)
{
    for (Entry &e : m_running) {
        if (e.ticket == ticket)
            return &e;
    }
    return nullptr;
}

void SongDownloads::attach(quint64 ticket, FileSaveControl *control)
{
    Entry *e = entry(ticket);
    if (!e)
        return;
    e->control = control;
    connect(control, &FileSaveControl::progress, this,
        [this, ticket](qint64 received, qint64 total) { onProgress(ticket, received, total); });
}

void SongDownloads::onProgress(quint64 ticket, qint64 received, qint64 total)
{
    Entry *e = entry(ticket);
    if (!e)
        return;
    e->progress = Progress { received, total };
    Q_EMIT changed(e->songId);
}

void SongDownloads::finish(quint64 ticket, Outcome outcome)
{
    Entry *e = entry(ticket);
    if (!e)
        return;
    const qint64 songId = e->songId;
    m_running.removeIf([ticket](const Entry &x) { return x.ticket == ticket; });
    Q_EMIT changed(songId);
    Q_EMIT finished(songId, outcome);
}

QCoro::Task<> SongDownloads::track(
    QPointer<SongDownloads> self, quint64 ticket, QPointer<QWidget> context, Song song, QString fileName)
{
    // The control lives in this frame, as long as the download.
    FileSaveControl control;
    if (self)
        self->attach(ticket, &control);
    QCoro::Task<Outcome> flow = download(std::move(context), std::move(song), std::move(fileName), &control);
    const Outcome outcome = co_await flow;
    if (self)
        self->finish(ticket, outcome);
}

QCoro::Task<SongDownloads::Outcome> SongDownloads::download(
    QPointer<QWidget> context, Song song, QString fileName, FileSaveControl *control)
{
    const QPointer<FileSaveControl> guardedControl(control);
    showToast(context, downloadingText, downloadingToastDuration);
    Outcome outcome = Outcome::Failed;
    QString reason;
    try {
        FileSaver &saver = PluginRegistry::instance().require<FileSaver>();
        // The call in its own statement, then the wait: g++ 12 mishandles
        // temporaries of an awaited call expression.
        QCoro::Task<QString> saving = saver.saveFromUrl(QUrl(song.path), fileName, guardedControl.data());
        const QString path = co_await saving;
        showToast(context, savedText + path, resultToastDuration);
        // The screen may have closed meanwhile; then the app's scope
        // provides the processor.
        const std::shared_ptr<AbpMarkBloc> bloc = Scope::lookupFrom<AbpMarkBloc>(context.data());
        bloc->add(MarkSongDownloaded { song });
        outcome = Outcome::Saved;
    } catch (const FileSaveCancelled &e) {
        qDebug().noquote() << "download cancelled:" << e.what();
        outcome = Outcome::Cancelled;
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
        outcome = Outcome::Failed;
    }

    if (outcome == Outcome::Cancelled) {
        withdrawDownloadingToast(context);
    } else if (outcome == Outcome::Failed) {
        qDebug().noquote() << "download failed:" << reason;
        showToast(context, failedText + reason, resultToastDuration);
    }
    co_return outcome;
}
