#pragma once

// The audio player seam for the play-queue and control-strip suites: a
// player that records what it was asked, can hold its operations open until
// the test releases them, can fail the next one, and fires events on demand.

#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <stdexcept>

#include <qcoro/qcorotimer.h>

#include "audio_player.h"
#include "plugin_registry.h"

class FakeAudioPlayer : public AudioPlayer
{
public:
    using AudioPlayer::AudioPlayer;

    QStringList calls;
    // Operations started from now on wait until release().
    bool hold = false;
    // The next operation throws (after its hold, if held).
    bool failNext = false;
    // Every operation throws until cleared (a dead network).
    bool failAlways = false;

    QCoro::Task<> setAudioContext() override { return op(QStringLiteral("setAudioContext")); }
    QCoro::Task<> setSourceUrl(const QString &url) override
    {
        return op(QStringLiteral("setSourceUrl ") + url);
    }
    QCoro::Task<> play(const QString &url) override { return op(QStringLiteral("play ") + url); }
    QCoro::Task<> pause() override { return op(QStringLiteral("pause")); }
    QCoro::Task<> resume() override { return op(QStringLiteral("resume")); }
    QCoro::Task<> seek(std::chrono::milliseconds position) override
    {
        return op(QStringLiteral("seek %1").arg(position.count()));
    }

    int held() const { return int(m_gates.size()); }
    // Lets every held operation finish (on the next turn of the event loop).
    void release()
    {
        hold = false;
        for (const auto &gate : m_gates) {
            if (gate)
                gate->start(0);
        }
    }

private:
    QCoro::Task<> op(QString call)
    {
        calls << call;
        const bool fail = std::exchange(failNext, false) || failAlways;
        if (hold) {
            QTimer gate;
            gate.setSingleShot(true);
            gate.start(std::chrono::hours(1));
            m_gates << QPointer<QTimer>(&gate);
            co_await gate;
            m_gates.removeAll(QPointer<QTimer>(&gate));
        }
        if (fail)
            throw std::runtime_error("fake player: " + call.toStdString() + " failed");
    }

    QList<QPointer<QTimer>> m_gates;
};

class FakeAudioPlayerPlugin : public AudioPlayerPlugin
{
public:
    using AudioPlayerPlugin::AudioPlayerPlugin;
    AudioPlayer *createPlayer(QObject *parent) override { return new FakeAudioPlayer(parent); }

    static void install()
    {
        PluginRegistry::instance().registerPlugin(
            QStringLiteral("AudioPlayerPlugin"), std::make_unique<FakeAudioPlayerPlugin>());
    }
};
