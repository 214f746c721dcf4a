/*
 * Mirrors the play queue held by SongModel as list rows and keeps them in step on every changed
 * signal. sync resets the whole model when the queue list, its length or its programme changes.
 * When only the current entry moved, it instead emits a data change over all rows for the current
 * mark and its spoken text. data builds each row's texts through SongTexts, choosing programme or
 * album wording by whether the queue has an artist.
 */
#include "playing_now_list_model.h"

#include <algorithm>

#include "models/song_texts.h"
#include "providers/song_model.h"

PlayingNowListModel::PlayingNowListModel(std::shared_ptr<SongModel> songModel, QObject *parent)
    : QAbstractListModel(parent)
    , m_songModel(std::move(songModel))
{
    connect(m_songModel.get(), &SongModel::changed, this, &PlayingNowListModel::sync);
    // Filled once here, so the rows exist before the first change arrives.
    sync();
}

PlayingNowListModel::~PlayingNowListModel() = default;

int PlayingNowListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_songs.size());
}

bool PlayingNowListModel::isCurrent(int row) const
{
    // Compares ids rather than rows, so every entry sharing the current id is marked; with no
    // current song none is.
    return m_currentId && m_songs.at(row).id == *m_currentId;
}

QVariant PlayingNowListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives no data, as can happen when a stale index outlives a reset.
    if (!index.isValid() || index.row() >= m_songs.size())
        return {};
    const Song &song = m_songs.at(index.row());
    const bool programme = isProgrammeQueue();
    switch (role) {
    case Qt::DisplayRole:
        return SongTexts::queueTitle(song, programme);
    case SubtitleRole:
        return SongTexts::queueSubtitle(song, programme);
    case IsCurrentRole:
        return isCurrent(index.row());
    case PositionRole:
        // Row 0 shows as place 1.
        return index.row() + 1;
    case Qt::AccessibleTextRole: {
        const QString subtitle = SongTexts::queueSubtitle(song, programme);
        const QString title = SongTexts::queueTitle(song, programme);
        const QString text = subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle;
        return isCurrent(index.row()) ? QStringLiteral("正在播放: ") + text : text;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayingNowListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(SubtitleRole, "subtitle");
    names.insert(IsCurrentRole, "isCurrent");
    names.insert(PositionRole, "position");
    return names;
}

void PlayingNowListModel::sync()
{
    const QList<Song> songs = m_songModel->songs().value_or(QList<Song>());
    const std::optional<Artist> &artist = m_songModel->currentArtist();
    // The queue hands its list on without copying it: the same list shares
    // its data, so a position event costs no comparison of entries.
    if (!songs.isSharedWith(m_songs) || songs.size() != m_songs.size() || artist != m_artist) {
        beginResetModel();
        m_songs = songs;
        m_artist = artist;
        // Worked out only on a reset, since it depends on the list and the programme alone.
        m_twoLineRows = isProgrammeQueue()
            || std::any_of(
                m_songs.cbegin(), m_songs.cend(), [](const Song &s) { return s.artistId.has_value(); });
        const std::optional<Song> current = m_songModel->currentSong();
        m_currentId = current ? std::optional<qint64>(current->id) : std::nullopt;
        endResetModel();
        return;
    }

    const std::optional<Song> current = m_songModel->currentSong();
    const std::optional<qint64> currentId = current ? std::optional<qint64>(current->id) : std::nullopt;
    // Position, play-state and other changes that leave the current id alone end here without any
    // signal.
    if (currentId == m_currentId)
        return;
    m_currentId = currentId;
    // Entries may share an id, so every row may change; the view repaints
    // only what it shows.
    if (!m_songs.isEmpty())
        Q_EMIT dataChanged(
            index(0), index(int(m_songs.size()) - 1), { IsCurrentRole, Qt::AccessibleTextRole });
}
