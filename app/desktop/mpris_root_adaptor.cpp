#include "mpris_root_adaptor.h"

#include "mpris_service.h"

MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service)
    , m_service(service)
{ }

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Lumora");
}

QString MprisRootAdaptor::desktopEntry() const
{
    // The name of the installed .desktop file, without its suffix.
    return QStringLiteral("app.lumora.Lumora");
}

void MprisRootAdaptor::Raise()
{
    m_service->raise();
}

void MprisRootAdaptor::Quit()
{
    m_service->quit();
}
