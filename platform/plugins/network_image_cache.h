#pragma once

#include <QObject>
#include <QSize>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform_core_export.h"

// Declared only: this layer links no GUI module; the widgets that draw the
// images include <QImage> themselves.
class QImage;

// Images from the network, decoded and kept: in memory for this run and on
// disk between runs. A failed image is a null image, never an error, so a
// widget simply leaves a blank place.
class LUMORA_PLATFORM_CORE_EXPORT NetworkImageCache : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The image at url (http or https only), scaled down with its aspect
    // ratio kept to the smallest size that still covers `cover` (device
    // pixels of the place it fills); never scaled up. An empty cover keeps
    // the image's own size. Requests for the same address share one fetch.
    virtual QCoro::Task<QImage> loadImage(QUrl url, QSize cover) = 0;

    // The same image when it is already decoded in memory, else a null
    // image: lets a widget paint at once instead of flashing a placeholder.
    virtual QImage cachedImage(const QUrl &url, QSize cover) const = 0;
};
