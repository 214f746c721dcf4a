#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "catalog_index.h"

// Episode audio made on first request: speech of the episode's title, or of
// the whole chapter for a Bible recording, encoded as MP3 and kept in the
// state folder. Synthesis runs in child processes, at most two at a time;
// requests for a file that is being made wait for it without holding up
// anything else.
class AudioStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &path, const QString &error)>;

    explicit AudioStore(QString dir, QObject *parent = nullptr);

    // Calls done (possibly at once) with the file's path, or an error.
    void fetch(const QString &key, const CatalogIndex::Audio &audio, Done done);
    // The text that is read for an episode.
    QString speechText(const CatalogIndex::Audio &audio);
    QString pathFor(const QString &key) const;

private:
    struct Job
    {
        QString key;
        CatalogIndex::Audio audio;
    };
    void startNext();
    void run(const Job &job);
    void finish(const QString &key, const QString &path, const QString &error);
    void loadBible();

    QString m_dir;
    QHash<QString, QList<Done>> m_waiting;
    QList<Job> m_queue;
    int m_running = 0;
    bool m_bibleLoaded = false;
    QHash<int, QString> m_bookNames; // Chinese
    QHash<int, QString> m_bookNamesEn;
    QHash<qint64, QList<QPair<QString, QString>>> m_verses; // book << 16 | chapter -> (con, conEsv)
};
