#pragma once

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include "platform_export.h"
#include "share_sheet.h"

// The desktop has no system share sheet: a small dialog shows the text and
// offers to copy it or to hand it to the mail program.
class LUMORA_PLATFORM_EXPORT DesktopShareSheet : public ShareSheet
{
    Q_OBJECT
public:
    using ShareSheet::ShareSheet;
    ~DesktopShareSheet() override;

    // Opens a new dialog (not modal) and returns at once.
    void share(const QString &text, const QString &subject, const QRect &origin) override;

    // The dialog of the most recent share, while it is open.
    QDialog *currentDialog() const { return m_dialog; }

    // mailto: with subject and body percent-encoded.
    static QUrl mailUrl(const QString &subject, const QString &body);

private:
    QPointer<QDialog> m_dialog;
};
