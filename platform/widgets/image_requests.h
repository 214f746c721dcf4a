#pragma once

#include <QImage>
#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "platform_export.h"

class QObject;

// The image requests of one widget (or delegate), through the registered
// network image cache. An image already in memory comes back at once, so
// the widget paints it without a placeholder flashing; one on its way
// arrives later, never after its owner is gone (so arrived may touch the
// owner freely) and never after restart(): the owner shows another address
// by then, and the newer address wins. A failed image is a null image: the
// owner leaves a blank place.
class LUMORA_PLATFORM_EXPORT ImageRequests
{
public:
    using Arrived = std::function<void(const QImage &image)>;

    ImageRequests();
    ~ImageRequests();
    ImageRequests(const ImageRequests &) = delete;
    ImageRequests &operator=(const ImageRequests &) = delete;

    // Answers still on their way are dropped.
    void restart();

    // The image at url, at least pixels large (device pixels; empty for the
    // whole image). Returns it when the cache holds it already, or a null
    // image when there is no cache to ask; then arrived never runs.
    // Otherwise returns nothing and arrived runs once with the answer (even
    // before fetch returns, when the cache fails the address at once).
    std::optional<QImage> fetch(const QObject *owner, const QUrl &url, QSize pixels, Arrived arrived) const;

private:
    // Shared with the fetches on their way: they compare it with the
    // generation they were made in, without touching this object.
    std::shared_ptr<quint64> m_generation;
};
