#pragma once

// The URL launcher seam: records every question and every launch, answers
// as the test says, opens nothing.

#include <QList>
#include <QUrl>

#include <memory>

#include "plugin_registry.h"
#include "url_launcher.h"

class FakeUrlLauncher : public UrlLauncher
{
public:
    mutable QList<QUrl> asked;
    QList<QUrl> launched;
    bool canLaunchResult = true;
    bool launchResult = true;

    bool canLaunch(const QUrl &url) const override
    {
        asked.append(url);
        return canLaunchResult;
    }
    bool launch(const QUrl &url) override
    {
        launched.append(url);
        return launchResult;
    }

    // Registers a new one as the URL launcher plug-in; the registry owns it.
    static FakeUrlLauncher *install()
    {
        auto launcher = std::make_unique<FakeUrlLauncher>();
        FakeUrlLauncher *raw = launcher.get();
        PluginRegistry::instance().registerPlugin(QStringLiteral("UrlLauncherPlugin"), std::move(launcher));
        return raw;
    }
};
