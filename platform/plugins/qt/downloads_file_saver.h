#pragma once

#include <chrono>

#include "file_saver.h"
#include "platform_export.h"

// Saves into the user's downloads folder: the folder the registered path
// provider names, else the desktop's standard one; created when missing.
// The body is streamed to disk as it arrives through QSaveFile, so a failed
// or cancelled save leaves nothing and a file of the same name is replaced
// only by a complete new one.
class LUMORA_PLATFORM_EXPORT DownloadsFileSaver : public FileSaver
{
    Q_OBJECT
public:
    // A transfer that receives nothing for this long fails.
    static constexpr std::chrono::milliseconds stallTimeout { 60000 };
    // Longest file name written, in bytes of UTF-8 (file systems allow 255).
    static constexpr qsizetype maxNameBytes = 200;

    using FileSaver::FileSaver;

    QCoro::Task<QString> saveFromUrl(QUrl url, QString fileName, FileSaveControl *control = nullptr) override;

    // The name as written: folder separators, control characters (line
    // breaks and bidirectional overrides too) and leading dots (hidden
    // files, "." and "..") become "_", an empty name becomes "download",
    // and a name longer than maxNameBytes is cut at a character boundary,
    // keeping its extension. Every other name, Chinese and spaces
    // included, stays exactly as given.
    static QString safeFileName(const QString &name);

    static QString downloadsDirectory();
};
