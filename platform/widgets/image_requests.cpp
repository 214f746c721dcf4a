#include "image_requests.h"

#include <QDebug>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "network_image_cache.h"
#include "plugin_registry.h"

namespace {

QCoro::Task<> awaitImage(NetworkImageCache *cache, QPointer<const QObject> owner, QUrl url, QSize pixels,
    std::shared_ptr<const quint64> generation, quint64 asked, ImageRequests::Arrived arrived)
{
    // The call in its own statement, then the await: g++ 12 mishandles
    // temporaries of an awaited call expression.
    QCoro::Task<QImage> loading = cache->loadImage(std::move(url), pixels);
    const QImage image = co_await loading;
    // The owner may be gone by now, or show another address.
    if (!owner || *generation != asked)
        co_return;
    arrived(image);
}

} // namespace

ImageRequests::ImageRequests()
    : m_generation(std::make_shared<quint64>(0))
{ }

ImageRequests::~ImageRequests()
{
    // An owner may outlive its requests object; their answers go nowhere.
    restart();
}

void ImageRequests::restart()
{
    ++*m_generation;
}

std::optional<QImage> ImageRequests::fetch(
    const QObject *owner, const QUrl &url, QSize pixels, Arrived arrived) const
{
    auto *cache = PluginRegistry::instance().find<NetworkImageCache>();
    if (!cache) {
        qDebug() << "image: no network image cache registered";
        return QImage();
    }
    const QImage ready = cache->cachedImage(url, pixels);
    if (!ready.isNull())
        return ready;
    awaitImage(cache, owner, url, pixels, m_generation, *m_generation, std::move(arrived));
    return std::nullopt;
}
