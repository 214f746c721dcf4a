#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

// Stores a file fetched from a link in the user's downloads folder and
// returns its path. The name never leaves that folder.
class LUMORA_PLATFORM_CORE_EXPORT FileSaver : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QCoro::Task<QString> saveFromUrl(const QUrl &url, const QString &fileName) = 0;
};
