#pragma once

#include <QList>
#include <QRect>
#include <QString>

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

    void share(const QString &text, const QString &subject, const QRect &origin) override
    {
        calls.append({ text, subject, origin });
    }
};
