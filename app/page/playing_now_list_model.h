#pragma once

#include <QAbstractListModel>
#include <QList>

#include <memory>
#include <optional>

#include "models/artist.h"
#include "models/song.h"

class SongModel;

// The play queue as list rows, one per entry in queue order, keyed by the
// entry's index. It follows the queue: a new list resets the rows, a new
// current entry repaints them.
class PlayingNowListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        // Qt::DisplayRole: the first line of the row (SongTexts::queueTitle).
        SubtitleRole = Qt::UserRole + 1, // second line, or empty for a one-line row
        IsCurrentRole, // the entry's id is the current entry's id
        PositionRole, // 1-based place in the queue
    };

    explicit PlayingNowListModel(std::shared_ptr<SongModel> songModel, QObject *parent = nullptr);
    ~PlayingNowListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const Song &songAt(int row) const { return m_songs.at(row); }
    bool isCurrent(int row) const;
    // Rows of a programme queue are programme episode rows; any other queue
    // (album, Bible chapter, play route) shows plain album rows.
    bool isProgrammeQueue() const { return m_artist.has_value(); }
    const std::optional<Artist> &artist() const { return m_artist; }
    // Whether some row has a second line: rows share one height.
    bool hasTwoLineRows() const { return m_twoLineRows; }

private:
    void sync();

    std::shared_ptr<SongModel> m_songModel;
    QList<Song> m_songs;
    std::optional<Artist> m_artist;
    std::optional<qint64> m_currentId;
    bool m_twoLineRows = false;
};
