#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

#include "plugin_registry.h"

#include "share_sheet.h"

// Records what would have been shared.
class FakeShareSheet : public ShareSheet
{
public:
    struct Call
    {
        QString text;
        QString subject;
        QRect origin;
    };
    QList<Call> calls;

    // Registers a new one as the share sheet plug-in; the registry owns it.
    static FakeShareSheet *install()
    {
        auto sheet = std::make_unique<FakeShareSheet>();
        FakeShareSheet *raw = sheet.get();
        PluginRegistry::instance().registerPlugin(QStringLiteral("SharePlugin"), std::move(sheet));
        return raw;
    }

    void share(const QString &text, const QString &subject, const QRect &origin) override
    {
        calls.append({ text, subject, origin });
    }
};
