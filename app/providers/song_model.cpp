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
{ }

SongModel::~SongModel() = default;

qint64 SongModel::length() const
{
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
    if (m_currentIndex < n)
        ++m_currentIndex;
    if (m_currentIndex == n)
        m_currentIndex = 0;
    Q_EMIT changed();
    return currentSong();
}

std::optional<Song> SongModel::prevSong()
{
    if (m_currentIndex > 0)
        --m_currentIndex;
    else // an empty queue has no last entry: stay on 0
        m_currentIndex = std::max<qint64>(length() - 1, 0);
    Q_EMIT changed();
    return currentSong();
}

void SongModel::setSongs(QList<Song> songs)
{
    m_songs = std::move(songs);
    Q_EMIT changed();
}

void SongModel::setCurrentIndex(qint64 index)
{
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
    m_abpMarkBloc = std::move(bloc);
}

QCoro::Task<> SongModel::play(Song song)
{
    QPointer<SongModel> self(this);
    QPointer<AudioPlayer> player(m_audioPlayer);
    const QString address = song.path;
    try {
        if (m_url && *m_url == address) {
            const bool ended = m_audioEnded;
            co_await player->setSourceUrl(address);
            if (!self)
                co_return;
            if (ended) {
                // The only entry of the queue came round again after its
                // end: setting the source alone would leave it silent while
                // the queue says it plays. Start it over; still no mark.
                co_await player->resume();
                if (!self)
                    co_return;
            }
            setPlaying(true);
        } else {
            co_await player->play(address);
            if (!self)
                co_return;
            // Marked only once the player has taken the new address.
            if (m_abpMarkBloc)
                m_abpMarkBloc->add(MarkSongPlayed { song });
            else
                qDebug() << "play: no usage-mark processor, played mark not sent";
            setPlaying(true);
            setUrl(address);
        }
    } catch (const std::exception &e) {
        qDebug() << "play failed:" << address << e.what();
    }
}

void SongModel::next()
{
    const std::optional<Song> song = nextSong();
    if (!song) {
        qDebug() << "next: the queue is empty";
        return;
    }
    qDebug().noquote() << "next: path: " + song->path;
    play(*song);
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
    const bool guarded = requester != nullptr;
    QPointer<QObject> asker(requester);
    if (!player)
        co_return false;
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
    if (m_audioPlayerInitialised)
        return;
    m_audioPlayerInitialised = true;
    logFailure(m_audioPlayer->setAudioContext(), "setAudioContext");
    connect(m_audioPlayer, &AudioPlayer::durationChanged, this, [this](Duration d) { setDuration(d); });
    connect(m_audioPlayer, &AudioPlayer::playerStateChanged, this, [this](AudioPlayer::PlayerState state) {
        if (state == AudioPlayer::PlayerState::Playing)
            m_audioEnded = false;
    });
    connect(m_audioPlayer, &AudioPlayer::completed, this, [this] {
        m_audioEnded = true;
        next();
    });
}

void SongModel::dispose()
{
    disconnect(this, &SongModel::changed, nullptr, nullptr);
}
