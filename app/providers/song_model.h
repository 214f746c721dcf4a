#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "kesapp3_core_export.h"
#include "models/album.h"
#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"

class AbpMarkBloc;
class AudioPlayer;

// The one play queue of the process and the playback state every screen
// shows. Every change emits changed() once, synchronously, after it.
//
// With no queue or an empty queue: length() is 0, currentSong() is absent,
// nextSong()/prevSong() leave the index at 0, still notify once and return
// absent, and next() plays nothing. An index outside the queue (a caller's
// fault) never reads outside it: the entry reads as absent.
class KESAPP3_CORE_EXPORT SongModel : public QObject
{
    Q_OBJECT
public:
    using Duration = std::chrono::milliseconds;

    // Who asked for a start: the listener, or the queue moving on by itself
    // at the end of an episode (or after a failed one).
    enum class Origin { User, Auto };

    // An entry the queue reached by itself that fails is skipped after this
    // pause, at most this many times in a row: a dead network must not run
    // through the whole queue.
    static constexpr std::chrono::milliseconds skipDelay { 3000 };
    static constexpr int maxFailuresInRow = 3;
    static inline const QString failedText = QStringLiteral("播放失败，请检查网络后重试");

    // Creates the audio player through the registered AudioPlayerPlugin
    // (throws when none is registered).
    explicit SongModel(QObject *parent = nullptr);
    ~SongModel() override;

    const std::optional<QString> &url() const { return m_url; }
    AudioPlayer *audioPlayer() const { return m_audioPlayer; }
    bool isPlaying() const { return m_isPlaying; }
    qint64 currentIndex() const { return m_currentIndex; }
    const std::optional<QList<Song>> &songs() const { return m_songs; }
    bool playNow() const { return m_playNow; }
    const std::optional<Album> &currentAlbum() const { return m_currentAlbum; }
    const std::optional<Artist> &currentArtist() const { return m_currentArtist; }
    const std::optional<AlbumCategory> &currentAlbumCategory() const { return m_currentAlbumCategory; }
    const std::optional<Duration> &position() const { return m_position; }
    const std::optional<Duration> &duration() const { return m_duration; }
    const std::shared_ptr<AbpMarkBloc> &abpMarkBloc() const { return m_abpMarkBloc; }
    // A start is under way, or the player waits for data: there is nothing
    // to hear yet, whatever isPlaying says.
    bool isLoading() const { return !m_failed && (m_pendingStart || m_buffering); }
    // The current entry failed to play; a resume tries it again.
    bool hasFailed() const { return m_failed; }
    // Failures in a row of entries the queue reached by itself.
    int failuresInRow() const { return m_failuresInRow; }
    bool skipPending() const { return m_skipTimer.isActive(); }

    qint64 length() const;
    std::optional<Song> currentSong() const;
    // Move the queue (wrapping around) and return the new current entry.
    std::optional<Song> nextSong();
    std::optional<Song> prevSong();

    void setSongs(QList<Song> songs);
    void setCurrentIndex(qint64 index);
    void setPlayNow(bool playNow);
    void setUrl(const QString &url);
    void setPlaying(bool playing);
    void setPosition(Duration position);
    void setDuration(Duration duration);
    void setCurrentArtist(Artist artist);
    void setCurrentAlbum(Album album);
    void setCurrentAlbumCategory(std::optional<AlbumCategory> category);
    // Where the played mark goes; not a change listeners see.
    void setAbpMarkBloc(std::shared_ptr<AbpMarkBloc> bloc);

    // Starts the episode. The same address as the last start only sets
    // the source again; a new one is played and marked as played. A failing
    // player sends no mark and leaves url as it was; the failure is shown
    // (isPlaying false, hasFailed, playbackFailed()), never thrown. A newer
    // start replaces an older one still under way: the older one's outcome
    // is dropped.
    QCoro::Task<> play(Song song, Origin origin = Origin::User);
    // Moves to the next entry and starts it (not awaited).
    void next(Origin origin = Origin::User);
    // Moves back to the previous entry (wrapping around) and starts it.
    void previous();

    // The transport operations every control shares (the control strip,
    // the desktop media controls and shortcuts), so they behave alike
    // whoever asks. pause() and resume() ask the player and, once it has
    // done so, store isPlaying, unless the control that asked (requester,
    // when given) has gone meanwhile: a control that is gone changes
    // nothing. They return whether the player did it; a failure is logged
    // and changes nothing.
    QCoro::Task<bool> pause(QObject *requester = nullptr);
    QCoro::Task<bool> resume(QObject *requester = nullptr);
    // Asks the player to seek; once it has, announces seeked(). Returns
    // whether it did; a failure is logged.
    QCoro::Task<bool> seek(Duration position);
    // Once, right after creation: the audio context and the subscriptions
    // that store the length and advance the queue at the end of an episode.
    void initAudioPlayer();
    // At the end of the scope: listeners are dropped.
    void dispose();

Q_SIGNALS:
    void changed();
    // A seek asked through seek() has been done. Not a change of the model:
    // its position still comes from the control strip alone.
    void seeked(SongModel::Duration position);
    // A start or the audio that was playing failed; the reason is for the
    // log, the user sees failedText.
    void playbackFailed(const QString &reason);

private:
    std::optional<Song> entryAt(qint64 index) const;
    void onFailure(const QString &reason, Origin origin);
    // A change of queue or index by a caller ends a pending skip.
    void cancelSkip();

    std::optional<QString> m_url;
    std::shared_ptr<AbpMarkBloc> m_abpMarkBloc;
    AudioPlayer *m_audioPlayer = nullptr;
    bool m_isPlaying = false;
    qint64 m_currentIndex = 0;
    std::optional<QList<Song>> m_songs;
    bool m_playNow = false;
    std::optional<Album> m_currentAlbum;
    std::optional<Artist> m_currentArtist;
    std::optional<AlbumCategory> m_currentAlbumCategory;
    std::optional<Duration> m_position;
    std::optional<Duration> m_duration;
    bool m_audioPlayerInitialised = false;
    // The player's audio ran to its end and nothing has played since.
    bool m_audioEnded = false;
    // Each start takes the next serial; only the latest one's outcome counts.
    quint64 m_startSerial = 0;
    bool m_pendingStart = false;
    bool m_buffering = false;
    bool m_failed = false;
    // Where the failed audio stopped, for a retry of the same address.
    std::optional<Duration> m_resumeAt;
    // How the audio now loaded was reached.
    Origin m_currentOrigin = Origin::User;
    int m_failuresInRow = 0;
    QTimer m_skipTimer;
};
