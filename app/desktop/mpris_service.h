#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

class MprisPlayerAdaptor;
class QDBusObjectPath;
class QWidget;
class SongModel;
struct Song;

// The desktop's media controls (panel applets, media keys, lock screens)
// reach the play queue over the session bus through the two media-player
// interfaces at one object path. Every command goes through the queue's own
// operations, as the control strip's do; the properties follow the queue,
// and changes are announced once per turn of the event loop with only what
// changed. The position is read when asked, never announced; seeks are
// announced as they finish, the slider's included.
class MprisService : public QObject
{
    Q_OBJECT
public:
    using Duration = std::chrono::milliseconds;

    static const QString serviceBaseName;
    static const QString objectPath;
    static const QString rootInterface;
    static const QString playerInterface;
    // Metadata track id while there is no current entry.
    static const QString noTrackId;

    // Offers the controls for model on the bus; window is what Raise and
    // Quit act on. Without a session bus, or when the bus refuses the
    // object or the name, it logs one line and returns nullptr: the app
    // plays on without them. The name gets ".instance<pid>" when another
    // program holds it.
    static MprisService *start(std::shared_ptr<SongModel> model, QWidget *window, QObject *parent = nullptr,
        QDBusConnection connection = QDBusConnection::sessionBus());
    ~MprisService() override;

    const QString &serviceName() const { return m_serviceName; }
    // A valid object path for the queue entry at index, whatever its id.
    static QString trackId(qint64 index, const Song &song);

    // What the player interface shows, all of it except the position.
    struct Metadata
    {
        QString trackId = noTrackId;
        std::optional<qint64> lengthUs;
        QString title;
        QString album;
        QStringList artists;
        QString artUrl;
        bool operator==(const Metadata &) const = default;
    };
    struct Properties
    {
        QString playbackStatus;
        Metadata metadata;
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;
        bool operator==(const Properties &) const = default;
    };
    Properties properties() const;
    static QVariantMap toMap(const Metadata &metadata);
    qint64 positionUs() const;

    // The commands of the two interfaces.
    void raise();
    void quit();
    void playPause();
    void play();
    void pause();
    void stop();
    void next();
    void previous();
    void seek(qint64 offsetUs);
    void setPosition(const QDBusObjectPath &trackId, qint64 positionUs);

private:
    MprisService(
        std::shared_ptr<SongModel> model, QWidget *window, QDBusConnection connection, QObject *parent);
    bool registerOnBus();
    QString currentTrackId() const;
    void onModelChanged();
    void scheduleAnnouncement();
    // Sends PropertiesChanged with what differs from what was last sent.
    void announceChanges();
    void seekTo(Duration position);

    std::shared_ptr<SongModel> m_model;
    QPointer<QWidget> m_window;
    QDBusConnection m_connection;
    QString m_serviceName;
    MprisPlayerAdaptor *m_playerAdaptor = nullptr;
    QTimer m_announceTimer;
    Properties m_announced;
    // Last position the player reported or a seek reached, for the track
    // it was reported for; the model's own position moves only while a
    // control strip is shown.
    Duration m_position { 0 };
    QString m_positionTrack;
    // Stop was asked, or the player stopped on its own; until it plays again.
    bool m_stopped = false;
    bool m_wasPlaying = false;
    bool m_registeredObject = false;
};
