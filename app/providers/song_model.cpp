/*
 * Holds the play queue, the current entry and the player state, and drives one audio player made
 * through the plugin registry. Every setter but setAbpMarkBloc emits changed, which views such as
 * the queue list follow. play starts an entry as a coroutine tagged with a start serial, so a
 * newer start makes an older one's outcome ignored. Failures go to onFailure, which after an
 * automatic start schedules the next entry on a single-shot skip timer until maxFailuresInRow
 * failures come in a row. initAudioPlayer must run once to wire the player's signals: completion
 * advances the queue, and player failures reach onFailure unless a start is pending.
 */
#include "song_model.h"

#include <QDebug>
#include <QPointer>

#include <exception>

#include "audio_player.h"
#include "blocs/abp_mark_bloc.h"
#include "plugin_registry.h"

namespace {

// Player operations nobody waits for still leave a trace when they fail.
QCoro::Task<> logFailure(QCoro::Task<> task, const char *what)
{
    // Only std::exception is caught and logged; the wrapped task is awaited to its end either way.
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug() << what << "failed:" << e.what();
    }
}

} // namespace

SongModel::SongModel(QObject *parent)
    : QObject(parent)
    , m_audioPlayer(PluginRegistry::instance().require<AudioPlayerPlugin>().createPlayer(this))
{
    m_skipTimer.setSingleShot(true);
    m_skipTimer.setInterval(skipDelay);
    // The skip counts as an automatic start, so a further failure keeps adding to the run of
    // failures.
    connect(&m_skipTimer, &QTimer::timeout, this, [this] { next(Origin::Auto); });
}

SongModel::~SongModel() = default;

qint64 SongModel::length() const
{
    // No list at all counts as an empty queue.
    return m_songs ? m_songs->size() : 0;
}

std::optional<Song> SongModel::entryAt(qint64 index) const
{
    if (!m_songs || index < 0 || index >= m_songs->size())
        return std::nullopt;
    return m_songs->at(index);
}

std::optional<Song> SongModel::currentSong() const
{
    return entryAt(m_currentIndex);
}

std::optional<Song> SongModel::nextSong()
{
    const qint64 n = length();
    // Wraps at the end: with 3 entries, index 2 becomes 3 and then 0. An empty queue stays on 0
    // and gives no song; an index already past the end stays there and gives none.
    if (m_currentIndex < n)
        ++m_currentIndex;
    if (m_currentIndex == n)
        m_currentIndex = 0;
    Q_EMIT changed();
    return currentSong();
}

std::optional<Song> SongModel::prevSong()
{
    // Wraps at the start: with 3 entries, index 0 becomes 2.
    if (m_currentIndex > 0)
        --m_currentIndex;
    else // an empty queue has no last entry: stay on 0
        m_currentIndex = std::max<qint64>(length() - 1, 0);
    Q_EMIT changed();
    return currentSong();
}

void SongModel::cancelSkip()
{
    m_skipTimer.stop();
}

void SongModel::setSongs(QList<Song> songs)
{
    // A skip scheduled for the old queue must not move the new one.
    cancelSkip();
    m_songs = std::move(songs);
    Q_EMIT changed();
}

void SongModel::setCurrentIndex(qint64 index)
{
    // A manual choice overrides any pending automatic skip.
    cancelSkip();
    m_currentIndex = index;
    Q_EMIT changed();
}

void SongModel::setPlayNow(bool playNow)
{
    m_playNow = playNow;
    Q_EMIT changed();
}

void SongModel::setUrl(const QString &url)
{
    m_url = url;
    Q_EMIT changed();
}

void SongModel::setPlaying(bool playing)
{
    m_isPlaying = playing;
    Q_EMIT changed();
}

void SongModel::setPosition(Duration position)
{
    m_position = position;
    Q_EMIT changed();
}

void SongModel::setDuration(Duration duration)
{
    m_duration = duration;
    Q_EMIT changed();
}

void SongModel::setCurrentArtist(Artist artist)
{
    m_currentArtist = std::move(artist);
    m_currentAlbum.reset();
    Q_EMIT changed();
}

void SongModel::setCurrentAlbum(Album album)
{
    m_currentAlbum = std::move(album);
    m_currentArtist.reset();
    Q_EMIT changed();
}

void SongModel::setCurrentAlbumCategory(std::optional<AlbumCategory> category)
{
    m_currentAlbumCategory = std::move(category);
    Q_EMIT changed();
}

void SongModel::setAbpMarkBloc(std::shared_ptr<AbpMarkBloc> bloc)
{
    // Unlike the other setters, this one emits no changed.
    m_abpMarkBloc = std::move(bloc);
}

QCoro::Task<> SongModel::play(Song song, Origin origin)
{
    QPointer<SongModel> self(this);
    QPointer<AudioPlayer> player(m_audioPlayer);
    const QString address = song.path;
    // Each start takes a fresh serial; only the latest start may change the queue's state after an
    // await.
    const quint64 serial = ++m_startSerial;
    // Once a newer start has begun, this one's outcome is not the queue's.
    const auto current = [&] { return self && serial == m_startSerial; };
    cancelSkip();
    // A user start clears the run of failures, so playing can go on after the automatic skips
    // stopped.
    if (origin == Origin::User)
        m_failuresInRow = 0;
    // Read before m_failed is cleared below; the resume point is taken once and cannot be reused
    // by a later start.
    const bool retry = m_failed;
    const std::optional<Duration> resumeAt = std::exchange(m_resumeAt, std::nullopt);
    m_failed = false;
    // While true, the player's failed and completed signals are ignored, as they belong to the
    // source being replaced.
    m_pendingStart = true;
    Q_EMIT changed();
    if (!player)
        co_return;
    try {
        // The same address is already loaded: only the source is set again, and no played mark is
        // sent.
        if (m_url && *m_url == address) {
            const bool ended = m_audioEnded;
            co_await player->setSourceUrl(address);
            if (!current())
                co_return;
            if (ended || retry) {
                // The only entry of the queue came round again after its
                // end, or its audio failed: setting the source alone would
                // leave it silent while the queue says it plays. Start it
                // over (a retry from where it stopped); still no mark.
                if (retry && resumeAt && *resumeAt > Duration(0)) {
                    co_await player->seek(*resumeAt);
                    if (!current())
                        co_return;
                }
                co_await player->resume();
                if (!current())
                    co_return;
            }
            m_pendingStart = false;
            m_currentOrigin = origin;
            m_failuresInRow = 0;
            setPlaying(true);
        } else {
            // A new address: the player loads and starts it, and only then is it marked and
            // recorded as the url.
            co_await player->play(address);
            if (!current())
                co_return;
            m_pendingStart = false;
            m_currentOrigin = origin;
            m_failuresInRow = 0;
            // Marked only once the player has taken the new address.
            if (m_abpMarkBloc)
                m_abpMarkBloc->add(MarkSongPlayed { song });
            else
                qDebug() << "play: no usage-mark processor, played mark not sent";
            setPlaying(true);
            setUrl(address);
        }
    } catch (const std::exception &e) {
        // A failure after a newer start began must not touch the newer start's state.
        if (!current()) {
            // Replaced while it loaded: the failure is the old source's.
            qDebug() << "play replaced:" << address << e.what();
            co_return;
        }
        qDebug() << "play failed:" << address << e.what();
        onFailure(QString::fromUtf8(e.what()), origin);
    }
}

void SongModel::onFailure(const QString &reason, Origin origin)
{
    m_pendingStart = false;
    m_failed = true;
    // A retry of the address that was playing goes on from where it was.
    if (m_url && currentSong() && currentSong()->path == *m_url)
        m_resumeAt = m_position;
    m_isPlaying = false;
    Q_EMIT changed();
    Q_EMIT playbackFailed(reason);
    // A start by the user or from elsewhere only reports the failure; only automatic starts skip
    // on.
    if (origin != Origin::Auto)
        return;
    // Reached by itself: move on, unless the network looks dead.
    ++m_failuresInRow;
    // Any successful start resets the count to 0, so only consecutive failures stop the chain.
    if (m_failuresInRow < maxFailuresInRow)
        m_skipTimer.start();
    else
        qDebug() << "play: stopping after" << m_failuresInRow << "failures in a row";
}

void SongModel::next(Origin origin)
{
    const std::optional<Song> song = nextSong();
    if (!song) {
        qDebug() << "next: the queue is empty";
        return;
    }
    qDebug().noquote() << "next: path: " + song->path;
    // The returned task is not awaited; the start goes on by itself.
    play(*song, origin);
}

void SongModel::previous()
{
    if (const std::optional<Song> song = prevSong())
        play(*song);
}

QCoro::Task<bool> SongModel::pause(QObject *requester)
{
    QPointer<SongModel> self(this);
    QPointer<AudioPlayer> player(m_audioPlayer);
    // A requester destroyed during the await leaves the playing flag unchanged, though the call
    // still reports success.
    const bool guarded = requester != nullptr;
    QPointer<QObject> asker(requester);
    if (!player)
        co_return false;
    cancelSkip();
    try {
        co_await player->pause();
    } catch (const std::exception &e) {
        qDebug() << "pause failed:" << e.what();
        co_return false;
    }
    if (!self || (guarded && !asker))
        co_return true;
    setPlaying(false);
    co_return true;
}

QCoro::Task<bool> SongModel::resume(QObject *requester)
{
    QPointer<SongModel> self(this);
    QPointer<AudioPlayer> player(m_audioPlayer);
    const bool guarded = requester != nullptr;
    QPointer<QObject> asker(requester);
    if (!player)
        co_return false;
    // After a failure the player has nothing loaded, so the entry is started again through play,
    // which seeks to the saved point.
    if (m_failed) {
        // Nothing loaded to resume: start the current entry again, from
        // where it stopped.
        const std::optional<Song> song = currentSong();
        if (!song)
            co_return false;
        QCoro::Task<> start = play(*song);
        co_await start;
        // Success means the model is still alive and this start did not fail.
        co_return self && !m_failed;
    }
    try {
        co_await player->resume();
    } catch (const std::exception &e) {
        qDebug() << "resume failed:" << e.what();
        co_return false;
    }
    if (!self || (guarded && !asker))
        co_return true;
    setPlaying(true);
    co_return true;
}

QCoro::Task<bool> SongModel::seek(Duration position)
{
    QPointer<SongModel> self(this);
    QPointer<AudioPlayer> player(m_audioPlayer);
    if (!player)
        co_return false;
    try {
        co_await player->seek(position);
    } catch (const std::exception &e) {
        qDebug() << "seek failed:" << e.what();
        co_return false;
    }
    if (self)
        Q_EMIT seeked(position);
    co_return true;
}

void SongModel::initAudioPlayer()
{
    // Guards against wiring the player's signals twice.
    if (m_audioPlayerInitialised)
        return;
    m_audioPlayerInitialised = true;
    logFailure(m_audioPlayer->setAudioContext(), "setAudioContext");
    connect(m_audioPlayer, &AudioPlayer::durationChanged, this, [this](Duration d) { setDuration(d); });
    connect(m_audioPlayer, &AudioPlayer::playerStateChanged, this, [this](AudioPlayer::PlayerState state) {
        // Any restart clears the end flag, so it only stays set while the source has ended and not
        // begun again.
        if (state == AudioPlayer::PlayerState::Playing)
            m_audioEnded = false;
    });
    connect(m_audioPlayer, &AudioPlayer::bufferingChanged, this, [this](bool buffering) {
        // Repeated reports of the same buffering state emit nothing.
        if (m_buffering == buffering)
            return;
        m_buffering = buffering;
        Q_EMIT changed();
    });
    connect(m_audioPlayer, &AudioPlayer::failed, this, [this](const QString &message) {
        // A start under way fails through its own operation; this is the
        // audio that was playing.
        if (m_pendingStart || m_failed)
            return;
        qDebug() << "playback failed:" << message;
        onFailure(message, m_currentOrigin);
    });
    connect(m_audioPlayer, &AudioPlayer::completed, this, [this] {
        // The end of a source that a start under way is replacing must not
        // move the queue that start belongs to.
        if (m_pendingStart) {
            qDebug() << "end of a replaced source ignored";
            return;
        }
        // Set before advancing, so a one-entry queue that wraps onto the same address is started
        // over by play instead of staying silent.
        m_audioEnded = true;
        next(Origin::Auto);
    });
}

void SongModel::dispose()
{
    // Only receivers of changed are cut off; the model's other signals and its player links
    // remain.
    disconnect(this, &SongModel::changed, nullptr, nullptr);
}
