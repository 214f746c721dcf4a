#pragma once

#include <QMediaPlayer>
#include <QPointer>

#include <chrono>
#include <functional>

#include "audio_player.h"
#include "platform_export.h"

class QAudioOutput;
class QMediaDevices;

// The audio player on QMediaPlayer + QAudioOutput. Every operation waits
// for the media player to get where it asks, and fails on a media error or
// when that takes too long, so no caller waits forever.
//
// Source changes are serialised: a change is applied on a clean turn of the
// event loop, never from inside one of the media player's own signals, and
// a burst of changes applies only the last one. Every change starts a new
// generation; what the previous source still reports afterwards (its stop,
// its end) is dropped, so it cannot act on the source that replaced it.
class LUMORA_PLATFORM_EXPORT QtAudioPlayer : public AudioPlayer
{
    Q_OBJECT
public:
    // How long an operation may wait for the media player.
    static constexpr std::chrono::milliseconds loadTimeout { 30000 };
    static constexpr std::chrono::milliseconds startTimeout { 30000 };
    static constexpr std::chrono::milliseconds pauseTimeout { 10000 };
    static constexpr std::chrono::milliseconds seekTimeout { 10000 };

    explicit QtAudioPlayer(QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    QCoro::Task<> setAudioContext() override;
    QCoro::Task<> setSourceUrl(const QString &url) override;
    QCoro::Task<> play(const QString &url) override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> seek(std::chrono::milliseconds position) override;

    QMediaPlayer *mediaPlayer() const { return m_player; }
    // Bumped by every source change asked for.
    quint64 generation() const { return m_generation; }

private:
    enum class Outcome { Pending, Done, Failed };

    // Re-evaluates check after every change of the media player until it
    // says Done (returns) or Failed (throws), or the timeout passes (throws).
    // A media error that arrives meanwhile fails the wait.
    QCoro::Task<> waitUntil(std::function<Outcome()> check, std::chrono::milliseconds timeout, QString what);

    void onPlaybackStateChanged(QMediaPlayer::PlaybackState state);
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString &message);
    void reportStop();
    void report(PlayerState state);
    bool sourceReady() const;
    // Asks for source (restart: load it afresh even when it is the current
    // one) and schedules the change.
    void requestSource(const QUrl &source, bool restart);
    void applySource();
    void setBuffering(bool buffering);

    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    QMediaDevices *m_devices = nullptr;
    // Bumped on every media error; a wait fails when it moved.
    quint64 m_errorSerial = 0;
    QString m_lastError;
    // Bumped on every position report; a seek is done once it moved.
    quint64 m_positionSerial = 0;
    bool m_stopPending = false;
    quint64 m_generation = 0;
    // The source asked for last, applied once m_applyPending clears.
    QUrl m_wantedSource;
    bool m_applyPending = false;
    bool m_restartWanted = false;
    // Set while applySource() runs: what the media player reports then is
    // about the source being replaced.
    bool m_changingSource = false;
    // The current source has played since it was set: only then is an end
    // of media its own.
    bool m_playedSinceSource = false;
    bool m_buffering = false;
    bool m_hasReported = false;
    PlayerState m_lastReported = PlayerState::Stopped;
};
