#include "qt_audio_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDebug>
#include <QMediaDevices>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

#include <qcoro/qcorotimer.h>

namespace {

QUrl toUrl(const QString &address)
{
    // Addresses are URLs ("https://...", "file:///..."); a bare absolute
    // path is taken as a local file. Catalogue addresses often carry
    // spaces and Chinese unencoded, so they are read tolerantly; what is
    // still not a URL (a bad host or port) stays invalid.
    if (address.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(address);
    return QUrl(address, QUrl::TolerantMode);
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

} // namespace

QtAudioPlayer::QtAudioPlayer(QObject *parent)
    : AudioPlayer(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(this))
    , m_devices(new QMediaDevices(this))
{
    m_player->setAudioOutput(m_output);

    connect(m_player, &QMediaPlayer::durationChanged, this,
        [this](qint64 ms) { Q_EMIT durationChanged(std::chrono::milliseconds(ms)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        ++m_positionSerial;
        Q_EMIT positionChanged(std::chrono::milliseconds(ms));
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &QtAudioPlayer::onPlaybackStateChanged);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioPlayer::onMediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::onError);
}

QtAudioPlayer::~QtAudioPlayer()
{
    // No events from a player that is going away.
    disconnect(m_player, nullptr, this, nullptr);
    m_player->stop();
}

QCoro::Task<> QtAudioPlayer::setAudioContext()
{
    // A desktop has no audio categories or focus modes to ask for; what
    // matters here is that sound goes to the device the user picked, also
    // when it changes while the app runs.
    m_output->setDevice(QMediaDevices::defaultAudioOutput());
    disconnect(m_devices, nullptr, this, nullptr);
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this,
        [this] { m_output->setDevice(QMediaDevices::defaultAudioOutput()); });
    co_return;
}

bool QtAudioPlayer::sourceReady() const
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::EndOfMedia:
        return true;
    default:
        return false;
    }
}

QCoro::Task<> QtAudioPlayer::setSourceUrl(const QString &url)
{
    const QUrl source = toUrl(url);
    if (!source.isValid() || source.isEmpty())
        fail(QStringLiteral("set source: not a valid address: %1").arg(url));

    if (!m_applyPending && m_player->source() == source) {
        // Already loaded: setting it again would stop what is playing.
        if (sourceReady())
            co_return;
        // A source that failed or is still loading: start it afresh (the
        // media player ignores a source equal to its current one).
        requestSource(source, true);
    } else {
        requestSource(source, false);
    }
    const quint64 generation = m_generation;

    // Each wait is made in its own statement and awaited after it: g++ 12
    // destroys temporaries of an awaited expression twice when the awaited
    // task throws, and the check closure is such a temporary.
    QCoro::Task<> wait = waitUntil(
        [this, source, generation] {
            if (m_generation != generation)
                return Outcome::Failed; // another source replaced it
            if (m_applyPending || m_player->source() != source)
                return Outcome::Pending;
            switch (m_player->mediaStatus()) {
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferedMedia:
                return Outcome::Done;
            case QMediaPlayer::InvalidMedia:
                return Outcome::Failed;
            default:
                return Outcome::Pending;
            }
        },
        loadTimeout, QStringLiteral("set source %1").arg(url));
    co_await wait;
}

void QtAudioPlayer::requestSource(const QUrl &source, bool restart)
{
    ++m_generation;
    m_wantedSource = source;
    m_restartWanted = restart;
    m_stopPending = false;
    m_playedSinceSource = false;
    if (m_applyPending)
        return; // the change already scheduled takes this source
    m_applyPending = true;
    // Never from inside a media player signal (an end of media starts the
    // next entry, a tap arrives while the backend reports): the pipeline
    // is torn down only from a clean turn of the event loop.
    QTimer::singleShot(0, this, &QtAudioPlayer::applySource);
}

void QtAudioPlayer::applySource()
{
    if (!m_applyPending)
        return;
    m_applyPending = false;
    m_changingSource = true;
    if (m_restartWanted && m_player->source() == m_wantedSource)
        m_player->setSource(QUrl());
    m_restartWanted = false;
    m_player->setSource(m_wantedSource);
    m_changingSource = false;
    // The new source starts out loading.
    setBuffering(m_player->mediaStatus() == QMediaPlayer::LoadingMedia);
}

void QtAudioPlayer::setBuffering(bool buffering)
{
    if (m_buffering == buffering)
        return;
    m_buffering = buffering;
    Q_EMIT bufferingChanged(buffering);
}

QCoro::Task<> QtAudioPlayer::play(const QString &url)
{
    co_await setSourceUrl(url);
    co_await resume();
}

QCoro::Task<> QtAudioPlayer::pause()
{
    if (m_player->source().isEmpty())
        fail(QStringLiteral("pause: no source"));
    m_player->pause();
    QCoro::Task<> wait = waitUntil(
        [this] {
            if (m_player->playbackState() == QMediaPlayer::PausedState)
                return Outcome::Done;
            if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia
                || m_player->mediaStatus() == QMediaPlayer::NoMedia)
                return Outcome::Failed;
            return Outcome::Pending;
        },
        pauseTimeout, QStringLiteral("pause"));
    co_await wait;
}

QCoro::Task<> QtAudioPlayer::resume()
{
    if (m_applyPending)
        applySource(); // play what was asked for, not what it replaces
    if (m_player->source().isEmpty())
        fail(QStringLiteral("resume: no source"));
    m_player->play();
    QCoro::Task<> wait = waitUntil(
        [this] {
            if (m_player->playbackState() == QMediaPlayer::PlayingState)
                return Outcome::Done;
            if (m_player->mediaStatus() == QMediaPlayer::InvalidMedia
                || m_player->mediaStatus() == QMediaPlayer::NoMedia)
                return Outcome::Failed;
            return Outcome::Pending;
        },
        startTimeout, QStringLiteral("resume"));
    co_await wait;
}

QCoro::Task<> QtAudioPlayer::seek(std::chrono::milliseconds position)
{
    if (m_player->source().isEmpty())
        fail(QStringLiteral("seek: no source"));
    if (position.count() < 0)
        position = std::chrono::milliseconds(0);
    const quint64 before = m_positionSerial;
    m_player->setPosition(position.count());
    QPointer<QtAudioPlayer> self(this);
    QCoro::Task<> wait = waitUntil(
        [this, before, position] {
            if (m_positionSerial != before || m_player->position() == position.count())
                return Outcome::Done;
            return Outcome::Pending;
        },
        seekTimeout, QStringLiteral("seek to %1 ms").arg(position.count()));
    co_await wait;
    if (self)
        Q_EMIT seekComplete();
}

QCoro::Task<> QtAudioPlayer::waitUntil(
    std::function<Outcome()> check, std::chrono::milliseconds timeout, QString what)
{
    QPointer<QtAudioPlayer> self(this);
    const quint64 errorSerial = m_errorSerial;
    auto evaluate = [&]() -> Outcome {
        if (!self || m_errorSerial != errorSerial)
            return Outcome::Failed;
        return check();
    };

    Outcome outcome = evaluate();
    if (outcome == Outcome::Pending) {
        // One timer both bounds the wait and wakes it: a settled check
        // restarts it with no delay. The connections end with the timer.
        QTimer timer;
        timer.setSingleShot(true);
        auto settle = [&] {
            if (outcome != Outcome::Pending)
                return;
            outcome = evaluate();
            if (outcome != Outcome::Pending)
                timer.start(0);
        };
        connect(m_player, &QMediaPlayer::mediaStatusChanged, &timer, settle);
        connect(m_player, &QMediaPlayer::playbackStateChanged, &timer, settle);
        connect(m_player, &QMediaPlayer::sourceChanged, &timer, settle);
        connect(m_player, &QMediaPlayer::positionChanged, &timer, settle);
        connect(m_player, &QMediaPlayer::errorOccurred, &timer, settle);
        timer.start(timeout);
        co_await timer;
        if (outcome == Outcome::Pending) {
            if (!self)
                fail(what + QStringLiteral(": the player was destroyed"));
            fail(what
                + QStringLiteral(": no answer from the media player within %1 s")
                      .arg(timeout.count() / 1000));
        }
    }
    if (!self)
        fail(what + QStringLiteral(": the player was destroyed"));
    if (outcome == Outcome::Done)
        co_return;
    if (m_errorSerial != errorSerial)
        fail(what + QStringLiteral(": ") + m_lastError);
    fail(what + QStringLiteral(": failed (media status %1)").arg(int(m_player->mediaStatus())));
}

void QtAudioPlayer::onPlaybackStateChanged(QMediaPlayer::PlaybackState state)
{
    // The stop that a source change brings belongs to the old source.
    if (m_changingSource)
        return;
    switch (state) {
    case QMediaPlayer::PlayingState:
        m_stopPending = false;
        m_playedSinceSource = true;
        report(PlayerState::Playing);
        break;
    case QMediaPlayer::PausedState:
        m_stopPending = false;
        report(PlayerState::Paused);
        break;
    case QMediaPlayer::StoppedState:
        // At the end of the audio the media player stops first and marks
        // the end right after; decide once both have arrived.
        m_stopPending = true;
        QTimer::singleShot(0, this, [this, generation = m_generation] {
            if (generation == m_generation)
                reportStop();
        });
        break;
    }
}

void QtAudioPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status)
{
    if (m_changingSource)
        return;
    if (!m_applyPending) {
        setBuffering(status == QMediaPlayer::LoadingMedia || status == QMediaPlayer::StalledMedia);
        if (status == QMediaPlayer::InvalidMedia)
            setBuffering(false);
    }
    if (status != QMediaPlayer::EndOfMedia)
        return;
    // An end that arrives before the current source has played, or while
    // another is about to replace it, is the old source's.
    if (m_applyPending || !m_playedSinceSource) {
        qDebug() << "audio player: end of a replaced source dropped";
        return;
    }
    if (m_stopPending) {
        reportStop();
    } else if (m_hasReported && m_lastReported == PlayerState::Playing) {
        // The end arrived without a stop.
        report(PlayerState::Completed);
        Q_EMIT completed();
    }
}

void QtAudioPlayer::reportStop()
{
    if (!m_stopPending)
        return;
    m_stopPending = false;
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        report(PlayerState::Completed);
        Q_EMIT completed();
    } else {
        report(PlayerState::Stopped);
    }
}

void QtAudioPlayer::onError(QMediaPlayer::Error error, const QString &message)
{
    const QString text = message.isEmpty() ? QStringLiteral("media error %1").arg(int(error)) : message;
    if (m_applyPending || m_changingSource) {
        // The source this error is about is on its way out; the waits of
        // the old source have already given up on it, and the new one's
        // must not fail for it.
        qDebug() << "audio player: error of a replaced source dropped:" << text;
        return;
    }
    ++m_errorSerial;
    m_lastError = text;
    qDebug() << "audio player error:" << m_lastError;
    m_stopPending = false;
    setBuffering(false);
    report(PlayerState::Stopped);
    Q_EMIT failed(m_lastError);
}

void QtAudioPlayer::report(PlayerState state)
{
    m_hasReported = true;
    m_lastReported = state;
    Q_EMIT playerStateChanged(state);
}
