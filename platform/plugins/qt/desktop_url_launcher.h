#pragma once

#include <QUrl>

#include <functional>

#include "platform_export.h"
#include "url_launcher.h"

// Opens web addresses in the system browser and mail addresses in the mail
// program. Every other scheme (files, scripts, other programs' handlers) is
// refused: the addresses come from remote catalogues and must not choose
// what runs on this machine.
class LUMORA_PLATFORM_EXPORT DesktopUrlLauncher : public UrlLauncher
{
    Q_OBJECT
public:
    // Hands an accepted address to the desktop; true when it was opened.
    using Opener = std::function<bool(const QUrl &)>;

    explicit DesktopUrlLauncher(QObject *parent = nullptr);
    // For tests: the opener replaces the desktop.
    explicit DesktopUrlLauncher(Opener opener, QObject *parent = nullptr);

    bool canLaunch(const QUrl &url) const override;
    bool launch(const QUrl &url) override;

private:
    Opener m_opener;
};
