#pragma once

#include <QObject>
#include <QString>

#include <chrono>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

// One audio player of the process. Operations complete when the player has
// done what they ask (or throw when it could not); events arrive on the UI
// thread.
class LUMORA_PLATFORM_CORE_EXPORT AudioPlayer : public QObject
{
    Q_OBJECT
public:
    enum class PlayerState { Playing, Paused, Stopped, Completed, Disposed };
    Q_ENUM(PlayerState)

    using QObject::QObject;

    virtual QCoro::Task<> setAudioContext() = 0;
    // Sets the source; does not start playback.
    virtual QCoro::Task<> setSourceUrl(const QString &url) = 0;
    // Sets the source and resumes.
    virtual QCoro::Task<> play(const QString &url) = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<> seek(std::chrono::milliseconds position) = 0;

Q_SIGNALS:
    void durationChanged(std::chrono::milliseconds duration);
    void positionChanged(std::chrono::milliseconds position);
    void seekComplete();
    void playerStateChanged(AudioPlayer::PlayerState state);
    void completed();
    // The current source is loading or has stalled for want of data (true),
    // or has enough to play (false).
    void bufferingChanged(bool buffering);
    // The current source failed (network, missing file, bad data). Comes
    // besides the stopped state, and also while an operation waits.
    void failed(const QString &message);
};

// The registered plug-in creates the players.
class LUMORA_PLATFORM_CORE_EXPORT AudioPlayerPlugin : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual AudioPlayer *createPlayer(QObject *parent) = 0;
};
