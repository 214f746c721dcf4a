#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <functional>

#include "catalog_index.h"

// Episode audio made on first request: speech of the episode's title, or of
// the whole chapter for a Bible recording, encoded as MP3 and kept in the
// state folder. Synthesis runs in child processes, a few at a time, each
// stopped when it overruns its deadline; requests for a file that is being
// made wait for it without holding up anything else. The waiting line and
// the folder are bounded: beyond the line a request is refused (the caller
// asks the client to come back), and the oldest files leave the folder
// first when it outgrows its budget.
class AudioStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &path, const QString &error)>;

    struct Options
    {
        int maxRunning = 2;
        int maxQueued = 32; // jobs waiting for a free slot
        std::chrono::milliseconds childTimeout = std::chrono::minutes(2);
        qint64 budgetBytes = 1024LL * 1024 * 1024;
        QString speakProgram = QStringLiteral("espeak-ng");
        QString encodeProgram = QStringLiteral("lame");
    };

    explicit AudioStore(QString dir, QObject *parent = nullptr);
    AudioStore(QString dir, Options options, QObject *parent = nullptr);

    // Calls done (possibly at once) with the file's path, or an error. False,
    // and done is never called, when the waiting line is full.
    bool fetch(const QString &key, const CatalogIndex::Audio &audio, Done done);
    // The text that is read for an episode.
    QString speechText(const CatalogIndex::Audio &audio);
    QString pathFor(const QString &key) const;

    struct Verse
    {
        QString bookName; // Chinese
        QString bookNameEn;
        int chapter = 0;
        int verse = 0;
        QString text; // Chinese
        QString textEn;
    };
    // A verse for a day of the year (1 to 366), spread over the whole Bible;
    // nothing when the Bible text could not be read.
    std::optional<Verse> verseOfDay(int dayOfYear);
    // Bytes of finished audio in the folder, as last counted.
    qint64 storedBytes() const { return m_storedBytes; }

private:
    struct Job
    {
        QString key;
        CatalogIndex::Audio audio;
    };
    using ChildEnd = std::function<void(const QString &error)>;
    void startNext();
    void run(const Job &job);
    void runChild(const QString &program, const QStringList &arguments, ChildEnd end);
    void finish(const QString &key, const QString &path, const QString &error);
    void keepWithinBudget(const QString &newest);
    void loadBible();

    QString m_dir;
    Options m_options;
    QHash<QString, QList<Done>> m_waiting;
    QList<Job> m_queue;
    int m_running = 0;
    qint64 m_storedBytes = 0;
    bool m_bibleLoaded = false;
    QHash<int, QString> m_bookNames; // Chinese
    QHash<int, QString> m_bookNamesEn;
    QHash<qint64, QList<QPair<QString, QString>>> m_verses; // book << 16 | chapter -> (con, conEsv)
    struct VerseAt
    {
        int book = 0;
        int chapter = 0;
        int index = 0; // in its chapter's list
        int number = 0;
    };
    QList<VerseAt> m_verseOrder; // in Bible order
};
