#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

#include "audio_store.h"
#include "https_server.h"

// The live channel, as a radio station sends one: a single MP3 stream with
// no end, written at the pace it plays. The programme is speech made ahead
// (the hour in Beijing and the verse of the day, in Chinese and in English)
// played in a loop and made again when the hour turns. Every listener gets
// the same frames from the moment it joins (after a short burst of the last
// ones, so a player can start at once); one that stops taking them is dropped
// once its backlog passes a bound, and the others never wait for it.
class LiveBroadcast : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        int maxListeners = 32;
        // Written and not yet taken by a listener; beyond it the listener is
        // dropped. About ten seconds of the programme.
        qint64 maxBacklogBytes = 64 * 1024;
        // Audio a new listener gets at once, from just before it joined.
        qint64 burstNs = 2'000'000'000;
    };

    struct Frame
    {
        QByteArray bytes;
        qint64 ns = 0; // how long it plays
    };

    struct Script
    {
        QString chinese;
        QString english;
    };

    LiveBroadcast(AudioStore *store, Options options, QObject *parent = nullptr);
    ~LiveBroadcast() override;

    // Answers the request with the stream, or with 503 when the channel is
    // full.
    void addListener(const HttpResponderPtr &responder);
    int listenerCount() const { return int(m_listeners.size()); }

    // What is read on the air at a moment of Beijing time.
    static Script script(const QDateTime &beijing, const std::optional<AudioStore::Verse> &verse);
    // The MPEG audio frames of a file, in order. Tags, an encoder's
    // information frame and bytes between frames are left out, so the
    // frames of several files join into one clean stream.
    static QList<Frame> mp3Frames(const QByteArray &file);

private:
    void tick();
    void prepare();
    void prepared(const QString &stamp, const QList<QByteArray> &parts);
    void broadcast(const QByteArray &bytes);
    void startClock();
    static QDateTime beijingNow();

    AudioStore *m_store;
    Options m_options;
    QList<HttpResponderPtr> m_listeners;
    QList<Frame> m_loop;
    QList<Frame> m_next; // made for a new hour; takes over when the loop wraps
    qsizetype m_cursor = 0;
    QList<Frame> m_recent; // the last burstNs of what went out
    qint64 m_recentNs = 0;
    QString m_stamp; // the hour made last, yyyyMMddHH
    bool m_preparing = false;
    QTimer m_tick;
    QTimer m_retry;
    QElapsedTimer m_clock;
    qint64 m_sentNs = 0; // audio sent since the clock started
};
