#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <stdexcept>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

// Follows one save: the saver reports the bytes received so far through
// it, and its owner may cancel the save with it. Several saves may run at
// once, so each has its own control.
class LUMORA_PLATFORM_CORE_EXPORT FileSaveControl : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isCancelled() const { return m_cancelled; }

    // For the saver.
    void reportProgress(qint64 received, qint64 total) { Q_EMIT progress(received, total); }

public Q_SLOTS:
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        Q_EMIT cancelRequested();
    }

Q_SIGNALS:
    // total is -1 while the size is not known.
    void progress(qint64 received, qint64 total);
    void cancelRequested();

private:
    bool m_cancelled = false;
};

// A save that was cancelled through its control; it left nothing on disk.
class LUMORA_PLATFORM_CORE_EXPORT FileSaveCancelled : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Stores a file fetched from a link in the user's downloads folder and
// returns its path. The name never leaves that folder.
class LUMORA_PLATFORM_CORE_EXPORT FileSaver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Completes with the full path of the written file. Throws
    // std::runtime_error (with the reason as its text) when the file could
    // not be fetched or written, FileSaveCancelled when control cancelled
    // it; either way no file is left behind and a file that already had the
    // name is kept as it was. control may be null; the caller keeps it
    // alive for as long as it wants progress.
    virtual QCoro::Task<QString> saveFromUrl(QUrl url, QString fileName, FileSaveControl *control = nullptr)
        = 0;
};
