#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

#include "models/song.h"

class FileSaveControl;

// The download flow of the episode rows, and the downloads a list has
// running. The flow: a "downloading" toast, the save through the file
// saver plug-in, a toast naming the saved file, and the downloaded mark to
// the usage-mark processor of the row's scopes; a failure shows one toast
// with the reason and sends no mark.
//
// A list keeps one SongDownloads for all its rows, so a download's progress
// and its cancel control follow the episode, not the row widget that
// happened to show it. A download is not tied to this object either: if
// the list goes away first, the download still finishes, with its toasts
// (over the app's window) and its mark.
class SongDownloads : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Saved, Failed, Cancelled };
    Q_ENUM(Outcome)

    struct Progress
    {
        qint64 received = 0;
        qint64 total = -1; // -1 while the size is not known
    };

    static const QString downloadingText;
    static const QString savedText; // followed by the saved file's path
    static const QString failedText; // followed by the reason
    static constexpr std::chrono::milliseconds downloadingToastDuration { 5000 };
    static constexpr std::chrono::milliseconds resultToastDuration { 3000 };

    explicit SongDownloads(QObject *parent = nullptr);
    ~SongDownloads() override;

    // Starts the flow for the episode and returns at once; the row stays
    // usable and a second press starts a second, independent download.
    // context is the row: its window shows the toasts and its scopes
    // provide the usage-mark processor.
    void start(QWidget *context, const Song &song, const QString &fileName);

    bool isRunning(qint64 songId) const;
    // Of the most recently started download of the episode still running.
    std::optional<Progress> progress(qint64 songId) const;
    // Cancels every running download of the episode: no file stays, no
    // success toast, no mark.
    void cancel(qint64 songId);
    int runningCount() const { return int(m_running.size()); }

    // The flow alone, for callers that keep no list of downloads. control
    // may be null (nothing can cancel the download then).
    static QCoro::Task<Outcome> download(
        QPointer<QWidget> context, Song song, QString fileName, FileSaveControl *control = nullptr);

Q_SIGNALS:
    // A download of the episode started, progressed or ended.
    void changed(qint64 songId);
    // After the flow's last toast (and mark).
    void finished(qint64 songId, SongDownloads::Outcome outcome);

private:
    struct Entry
    {
        quint64 ticket = 0;
        qint64 songId = 0;
        QPointer<FileSaveControl> control;
        Progress progress;
    };

    static QCoro::Task<> track(
        QPointer<SongDownloads> self, quint64 ticket, QPointer<QWidget> context, Song song, QString fileName);
    void attach(quint64 ticket, FileSaveControl *control);
    void onProgress(quint64 ticket, qint64 received, qint64 total);
    void finish(quint64 ticket, Outcome outcome);
    Entry *entry(quint64 ticket);

    QList<Entry> m_running; // in the order started
    quint64 m_lastTicket = 0;
};
