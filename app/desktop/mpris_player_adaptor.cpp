/*
 * Exposes the MPRIS player interface on D-Bus by forwarding each property read and method call to
 * the MprisService it was built with. The service is the adaptor's QObject parent, so the adaptor
 * is destroyed with it. Apart from the service pointer it keeps no state, so every read reflects
 * the service's state at that moment.
 */
#include "mpris_player_adaptor.h"

#include "mpris_service.h"

// Passing service to QDBusAbstractAdaptor makes it the parent, and the object whose exported
// interface this is.
MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{ }

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service->properties().playbackStatus;
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    // Rebuilt on each read, leaving out any key whose value is empty.
    return MprisService::toMap(m_service->properties().metadata);
}

qlonglong MprisPlayerAdaptor::position() const
{
    // In microseconds. It is 0 when the last known position belongs to another entry.
    return m_service->positionUs();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service->properties().canGoNext;
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service->properties().canGoPrevious;
}

bool MprisPlayerAdaptor::canPlay() const
{
    return m_service->properties().canPlay;
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service->properties().canPause;
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_service->properties().canSeek;
}

void MprisPlayerAdaptor::Next()
{
    m_service->next();
}

void MprisPlayerAdaptor::Previous()
{
    m_service->previous();
}

void MprisPlayerAdaptor::Pause()
{
    m_service->pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service->playPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_service->stop();
}

void MprisPlayerAdaptor::Play()
{
    m_service->play();
}

void MprisPlayerAdaptor::Seek(qlonglong Offset)
{
    // A relative shift in microseconds. The service handles clamping, the move past the end and
    // overflow.
    m_service->seek(Offset);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &TrackId, qlonglong Position)
{
    // The service ignores the call unless TrackId names the current entry and Position lies within
    // its length.
    m_service->setPosition(TrackId, Position);
}

void MprisPlayerAdaptor::OpenUri(const QString &Uri)
{
    // Accepted and dropped: no entry is opened and no error is returned.
    Q_UNUSED(Uri);
}
