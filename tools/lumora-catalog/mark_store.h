#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The host's own records in one SQLite file in the state folder: the usage
// marks the count service received and the short links it handed out. Every
// statement binds its values; nothing from a request is ever spliced into
// SQL text.
class MarkStore
{
public:
    struct Mark
    {
        qint64 id = 0;
        QString kind; // "app-opened", "song-played", ...
        QDateTime received;
        std::optional<qint64> songId;
        std::optional<qint64> albumId;
        std::optional<qint64> artistId;
        std::optional<QString> title;
        QString body;
    };

    // connectionName keeps several stores in one process apart (tests).
    explicit MarkStore(const QString &path, const QString &connectionName = QStringLiteral("lumora-catalog"));
    ~MarkStore();
    MarkStore(const MarkStore &) = delete;
    MarkStore &operator=(const MarkStore &) = delete;

    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    bool addMark(const Mark &mark);
    QList<QPair<QString, qint64>> countsByKind() const;
    QList<Mark> lastMarks(int count) const;

    // The code already given to this address, or a new one; empty on failure.
    QString shortCodeFor(const QString &fullUrl);
    std::optional<QString> fullUrlFor(const QString &code) const;

private:
    QString m_connection;
    bool m_open = false;
    QString m_error;
};
