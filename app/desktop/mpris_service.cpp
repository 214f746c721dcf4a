/*
 * Publishes the song model's playback to the desktop through the MPRIS D-Bus interfaces and
 * carries remote commands back to the model. start() checks the session bus, builds the service
 * with its two adaptors, and registers the object and then a name; if either step fails it deletes
 * the service and returns nullptr. properties() derives the whole published state from the model
 * on every call. Signals only record the position, its entry and the stopped flag, and start a
 * zero-interval single-shot timer. announceChanges() then compares a fresh snapshot with the last
 * one sent and emits one PropertiesChanged holding only the fields that differ.
 */
#include "mpris_service.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDebug>
#include <QUrl>
#include <QWidget>

#include <algorithm>

#include "audio_player.h"
#include "models/song_texts.h"
#include "mpris_player_adaptor.h"
#include "mpris_root_adaptor.h"
#include "playback_commands.h"
#include "providers/song_model.h"
#include "utils/record_cover.h"

const QString MprisService::serviceBaseName = QStringLiteral("org.mpris.MediaPlayer2.lumora");
const QString MprisService::objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString MprisService::rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
const QString MprisService::playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString MprisService::noTrackId = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

namespace {

using Duration = MprisService::Duration;

// Duration counts milliseconds, as fromUs's division shows: 1500 ms becomes 1 500 000 µs.
qint64 toUs(Duration d)
{
    return d.count() * 1000;
}

Duration fromUs(qint64 us)
{
    // Integer division drops the remainder: 1999 µs gives 1 ms.
    return Duration(us / 1000);
}

// Only web addresses leave the app as cover art.
bool isWebAddress(const QString &address)
{
    // The scheme is lowercased, so "HTTPS" passes. A file path or an empty string yields another
    // scheme or none and is rejected.
    const QString scheme = QUrl(address).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

MprisService *MprisService::start(
    std::shared_ptr<SongModel> model, QWidget *window, QObject *parent, QDBusConnection connection)
{
    if (!connection.isConnected()) {
        qDebug() << "media controls: no session bus, not offered";
        return nullptr;
    }
    // Built before registration, because registerObject needs the object and its adaptors to
    // exist.
    auto *service = new MprisService(std::move(model), window, connection, parent);
    if (!service->registerOnBus()) {
        // The destructor undoes only what registration recorded as done: the object flag and the
        // name taken.
        delete service;
        return nullptr;
    }
    return service;
}

MprisService::MprisService(
    std::shared_ptr<SongModel> model, QWidget *window, QDBusConnection connection, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_window(window)
    , m_connection(std::move(connection))
{
    Q_ASSERT(m_model);
    // Both adaptors are children of this object; registerObject with ExportAdaptors publishes them
    // together.
    new MprisRootAdaptor(this);
    m_playerAdaptor = new MprisPlayerAdaptor(this);

    // Changes within one turn of the event loop go out as one announcement.
    m_announceTimer.setSingleShot(true);
    // Zero interval and single-shot: the timeout fires once control returns to the event loop,
    // after every change made in the current turn.
    m_announceTimer.setInterval(0);
    connect(&m_announceTimer, &QTimer::timeout, this, &MprisService::announceChanges);

    connect(m_model.get(), &SongModel::changed, this, &MprisService::onModelChanged);
    // The entry's id is stored with the position, so positionUs can tell a current position from
    // one left over from another entry.
    connect(m_model.get(), &SongModel::seeked, this, [this](Duration position) {
        m_position = position;
        m_positionTrack = currentTrackId();
        Q_EMIT m_playerAdaptor->Seeked(toUs(position));
    });
    // Without an audio player, the stopped flag changes only through stop() and onModelChanged.
    if (AudioPlayer *player = m_model->audioPlayer()) {
        connect(player, &AudioPlayer::positionChanged, this, [this](Duration position) {
            m_position = position;
            m_positionTrack = currentTrackId();
        });
        connect(player, &AudioPlayer::playerStateChanged, this, [this](AudioPlayer::PlayerState state) {
            // Other states, such as Paused, leave the flag as it was, so a pause after Stop still
            // reads Stopped.
            if (state == AudioPlayer::PlayerState::Stopped)
                m_stopped = true;
            else if (state == AudioPlayer::PlayerState::Playing)
                m_stopped = false;
            scheduleAnnouncement();
        });
    }

    // Seeds the comparison state, so the first signals report only real changes.
    m_wasPlaying = m_model->isPlaying();
    m_positionTrack = currentTrackId();
    // The baseline is the current state, so nothing is announced until something differs from it.
    m_announced = properties();
}

MprisService::~MprisService()
{
    if (!m_serviceName.isEmpty())
        m_connection.unregisterService(m_serviceName);
    if (m_registeredObject)
        m_connection.unregisterObject(objectPath);
}

bool MprisService::registerOnBus()
{
    // The object first: a client that sees the name may ask at once.
    if (!m_connection.registerObject(objectPath, this, QDBusConnection::ExportAdaptors)) {
        qDebug().noquote() << "media controls: the bus refused the object" << objectPath;
        return false;
    }
    m_registeredObject = true;
    // Falls back to a name made unique by the process id, for when another instance already holds
    // the base name.
    const QString instanceName
        = serviceBaseName + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    // Tries the base name first. If the bus refuses it, the pid-suffixed name is tried, and the
    // first one accepted is kept for unregistering.
    for (const QString &name : { serviceBaseName, instanceName }) {
        if (m_connection.registerService(name)) {
            m_serviceName = name;
            return true;
        }
    }
    // Logs only the last name tried, although both were refused.
    qDebug().noquote() << "media controls: the bus refused the name" << instanceName;
    return false;
}

// The conversion goes through unsigned 64 bits, so even the smallest qint64 negates without
// overflow. Index 2 with id -7 gives the suffix 2_m7.
QString MprisService::trackId(qint64 index, const Song &song)
{
    // Path elements allow [A-Za-z0-9_] only: a negative id is spelled with "m".
    const QString id = song.id < 0 ? QStringLiteral("m") + QString::number(0ULL - quint64(song.id))
                                   : QString::number(song.id);
    return QStringLiteral("/app/lumora/track/%1_%2").arg(index).arg(id);
}

QString MprisService::currentTrackId() const
{
    const std::optional<Song> song = m_model->currentSong();
    // Without a current song the standard NoTrack path stands for the entry.
    return song ? trackId(m_model->currentIndex(), *song) : noTrackId;
}

MprisService::Properties MprisService::properties() const
{
    const SongModel &model = *m_model;
    const std::optional<Song> song = model.currentSong();
    const bool loaded = PlaybackCommands::currentIsLoaded(model);

    Properties p;
    // The stopped flag outranks the model's playing flag, and a model with no url also reads as
    // Stopped.
    if (m_stopped || !model.url())
        p.playbackStatus = QStringLiteral("Stopped");
    else
        p.playbackStatus = model.isPlaying() ? QStringLiteral("Playing") : QStringLiteral("Paused");

    // The queue wraps around, so with any entry there is always a next and
    // a previous one.
    p.canGoNext = p.canGoPrevious = model.length() > 0;
    // Play and pause are offered exactly when there is a current song.
    p.canPlay = p.canPause = song.has_value();
    // Without a song, metadata keeps its defaults and canSeek stays false.
    if (!song)
        return p;

    Metadata &m = p.metadata;
    m.trackId = currentTrackId();
    // The model's length belongs to the audio the player holds.
    if (loaded && model.duration() && *model.duration() > Duration(0))
        m.lengthUs = toUs(*model.duration());
    m.title = SongTexts::playerTitle(*song);
    // For the album, the song's own album name comes first, then the current album's name, then
    // the current artist's name.
    if (song->albumName && !song->albumName->isEmpty())
        m.album = *song->albumName;
    else if (model.currentAlbum())
        m.album = model.currentAlbum()->name;
    else if (model.currentArtist())
        m.album = model.currentArtist()->name;
    // The artist list takes the song's artist name, or else a non-empty current artist name; with
    // neither it stays empty.
    if (song->artistName && !song->artistName->isEmpty())
        m.artists = QStringList { *song->artistName };
    else if (model.currentArtist() && !model.currentArtist()->name.isEmpty())
        m.artists = QStringList { model.currentArtist()->name };
    if (const QString cover = recordCoverUrl(model); isWebAddress(cover))
        m.artUrl = cover;

    // Seeking depends on having a length, which later code relies on when it dereferences
    // lengthUs.
    p.canSeek = m.lengthUs.has_value();
    return p;
}

QVariantMap MprisService::toMap(const Metadata &metadata)
{
    QVariantMap map;
    // trackid is always present and is sent as an object path, not as a string.
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(metadata.trackId)));
    if (metadata.lengthUs)
        map.insert(QStringLiteral("mpris:length"), QVariant::fromValue(qlonglong(*metadata.lengthUs)));
    if (!metadata.artUrl.isEmpty())
        map.insert(QStringLiteral("mpris:artUrl"), metadata.artUrl);
    if (!metadata.title.isEmpty())
        map.insert(QStringLiteral("xesam:title"), metadata.title);
    if (!metadata.album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), metadata.album);
    if (!metadata.artists.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), metadata.artists);
    return map;
}

qint64 MprisService::positionUs() const
{
    // A position reported for another entry says nothing about this one.
    if (m_positionTrack != currentTrackId())
        return 0;
    return toUs(m_position);
}

void MprisService::onModelChanged()
{
    const bool playing = m_model->isPlaying();
    // Only a change from not playing to playing clears the stopped flag; other model changes keep
    // it.
    if (playing && !m_wasPlaying)
        m_stopped = false;
    m_wasPlaying = playing;
    scheduleAnnouncement();
}

void MprisService::scheduleAnnouncement()
{
    // The timer is not restarted while it runs, so any number of calls in one loop turn produce a
    // single announcement.
    if (!m_announceTimer.isActive())
        m_announceTimer.start();
}

void MprisService::announceChanges()
{
    // Taken once, so every comparison below uses the same snapshot.
    const Properties now = properties();
    QVariantMap changed;
    const auto note = [&](const QString &name, bool differs, const QVariant &value) {
        if (differs)
            changed.insert(name, value);
    };
    note(QStringLiteral("PlaybackStatus"), now.playbackStatus != m_announced.playbackStatus,
        now.playbackStatus);
    note(QStringLiteral("Metadata"), now.metadata != m_announced.metadata, toMap(now.metadata));
    note(QStringLiteral("CanGoNext"), now.canGoNext != m_announced.canGoNext, now.canGoNext);
    note(QStringLiteral("CanGoPrevious"), now.canGoPrevious != m_announced.canGoPrevious, now.canGoPrevious);
    note(QStringLiteral("CanPlay"), now.canPlay != m_announced.canPlay, now.canPlay);
    note(QStringLiteral("CanPause"), now.canPause != m_announced.canPause, now.canPause);
    note(QStringLiteral("CanSeek"), now.canSeek != m_announced.canSeek, now.canSeek);
    // Stored before the empty check, so the baseline always follows the latest computed state.
    m_announced = now;
    if (changed.isEmpty())
        return;

    QDBusMessage signal = QDBusMessage::createSignal(
        objectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // Interface name, changed properties and an empty list of invalidated ones. Position is never
    // included; clients learn it from Seeked and by reading it.
    signal << playerInterface << changed << QStringList();
    m_connection.send(signal);
}

void MprisService::raise()
{
    // Acts on the top-level window of the widget given at start; it does nothing without one.
    QWidget *window = m_window ? m_window->window() : nullptr;
    if (!window)
        return;
    // showNormal restores a minimized window, which show alone would leave minimized.
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
}

void MprisService::quit()
{
    // Closing the main window ends the program.
    if (QWidget *window = m_window ? m_window->window() : nullptr)
        window->close();
}

void MprisService::playPause()
{
    // A model still flagged as playing after Stop counts as not playing, so PlayPause then plays.
    if (m_model->isPlaying() && !m_stopped)
        pause();
    else
        play();
}

void MprisService::play()
{
    // The same test as playPause, so Play after Stop goes through even while the model reports
    // playing.
    if (m_model->isPlaying() && !m_stopped)
        return;
    PlaybackCommands::play(*m_model);
}

void MprisService::pause()
{
    if (m_model->isPlaying())
        PlaybackCommands::pause(*m_model);
}

void MprisService::stop()
{
    // Already Stopped: nothing to do, so the entry is not rewound a second time.
    if (properties().playbackStatus == QLatin1String("Stopped"))
        return;
    // Set before pausing, so the deferred announcement computes Stopped and not Paused.
    m_stopped = true;
    scheduleAnnouncement();
    if (m_model->isPlaying())
        PlaybackCommands::pause(*m_model);
    // Play after Stop starts the entry from its beginning.
    if (properties().canSeek)
        m_model->seek(Duration(0));
}

void MprisService::next()
{
    // The queue wraps, so next and previous always have a target when there is any entry.
    m_model->next();
}

void MprisService::previous()
{
    m_model->previous();
}

void MprisService::seek(qint64 offsetUs)
{
    const Properties p = properties();
    if (!p.canSeek)
        return;
    // The offset is whatever a client sent, up to the limits of 64 bits:
    // it is compared before it is added, so nothing overflows.
    const qint64 length = *p.metadata.lengthUs;
    const qint64 position = positionUs();
    // Past the end is the next entry, as the end of the audio would be.
    if (offsetUs > length - position) {
        if (p.canGoNext)
            next();
        return;
    }
    // Example: offset -60 000 000 at position 50 000 000 goes below the start, so the seek is
    // clamped to 0.
    if (offsetUs < -position) {
        seekTo(Duration(0));
        return;
    }
    // After both checks the sum lies between 0 and the length, and cannot overflow.
    seekTo(fromUs(position + offsetUs));
}

void MprisService::setPosition(const QDBusObjectPath &trackId, qint64 positionUs)
{
    // A request made for another entry than the current one is stale.
    const Properties p = properties();
    // Compared with the id of the current entry, so a request made for an earlier entry is
    // dropped.
    if (!p.canSeek || trackId.path() != p.metadata.trackId)
        return;
    // Positions out of range are ignored rather than clamped.
    if (positionUs < 0 || positionUs > *p.metadata.lengthUs)
        return;
    seekTo(fromUs(positionUs));
}

void MprisService::seekTo(Duration position)
{
    // The seek the slider makes; its completion announces Seeked.
    m_model->seek(position);
}
