#include "qt_network_image_cache.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include "net/capped_request.h"
#include "path_provider.h"
#include "plugin_registry.h"

namespace {

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QSize normalised(QSize cover)
{
    return cover.isValid() && !cover.isEmpty() ? cover : QSize();
}

// Decodes on the global thread pool; the future is awaited on the asking
// thread, so the image arrives there.
QFuture<QImage> decodeInBackground(QByteArray data, QSize cover)
{
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, data = std::move(data), cover] {
        QImage image;
        try {
            image = QtNetworkImageCache::decode(data, cover);
        } catch (...) {
            // Out of memory for a huge image: a blank place, not a crash.
        }
        // Always a result: awaiting a future without one is undefined.
        promise->addResult(image);
        promise->finish();
    });
    return future;
}

qsizetype costKiB(const QImage &image)
{
    return qMax<qsizetype>(1, image.sizeInBytes() / 1024);
}

} // namespace

QtNetworkImageCache::QtNetworkImageCache(QObject *parent)
    : NetworkImageCache(parent)
{
    m_memory.setMaxCost(memoryBudgetKiB);
}

QtNetworkImageCache::~QtNetworkImageCache()
{
    // A fetch still waiting for its answer would never be resumed once the
    // manager deletes its replies: end each one now, so its coroutine settles
    // its waiters and frees itself.
    m_closing = true;
    if (m_manager) {
        const auto replies = m_manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
        for (QNetworkReply *reply : replies) {
            if (reply->isRunning())
                reply->abort();
        }
    }
}

QString QtNetworkImageCache::diskCacheDirectory() const
{
    return m_diskCache ? m_diskCache->cacheDirectory() : QString();
}

QString QtNetworkImageCache::memoryKey(const QUrl &url, QSize cover)
{
    return QStringLiteral("%1x%2 ").arg(cover.width()).arg(cover.height()) + url.toString(QUrl::FullyEncoded);
}

QImage QtNetworkImageCache::cachedImage(const QUrl &url, QSize cover) const
{
    if (const QImage *hit = m_memory.object(memoryKey(url, normalised(cover))))
        return *hit;
    return QImage();
}

QImage QtNetworkImageCache::decode(const QByteArray &data, QSize cover)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    cover = normalised(cover);
    const QSize own = reader.size();
    if (cover.isValid() && own.isValid()) {
        // The reader scales before it turns the image the way the file asks.
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90))
            cover.transpose();
        // Decoding straight to the size needed spares memory and time.
        const QSize scaled = own.scaled(cover, Qt::KeepAspectRatioByExpanding);
        if (scaled.width() < own.width() && scaled.height() < own.height())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Premultiplied pixels are what painting wants; convert here, off the UI thread.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

QNetworkAccessManager *QtNetworkImageCache::manager()
{
    if (m_manager)
        return m_manager;
    m_manager = new QNetworkAccessManager(this);
    // Set up at the first load, not at construction: the host registers the
    // path provider after this plug-in may have been created.
    if (auto *paths = PluginRegistry::instance().find<PathProvider>()) {
        const QString base = paths->cacheDirectory();
        if (!base.isEmpty()) {
            m_diskCache = new QNetworkDiskCache(m_manager);
            m_diskCache->setCacheDirectory(QDir(base).filePath(QStringLiteral("images")));
            m_manager->setCache(m_diskCache);
        }
    }
    if (!m_diskCache)
        qDebug() << "image cache: no cache folder, images are kept in memory only";
    return m_manager;
}

QCoro::Task<QImage> QtNetworkImageCache::loadImage(QUrl url, QSize cover)
{
    cover = normalised(cover);
    if (!isWebAddress(url)) {
        if (!url.isEmpty())
            qDebug().noquote() << "image: not a web address:" << url.toDisplayString();
        co_return QImage();
    }
    const QString key = memoryKey(url, cover);
    if (const QImage *hit = m_memory.object(key))
        co_return *hit;

    const QPointer<QtNetworkImageCache> self(this);
    const QFuture<QByteArray> fetched = sharedFetch(url);
    const QByteArray data = co_await fetched;
    if (data.isEmpty())
        co_return QImage();
    // Another request for the same size may have decoded it meanwhile.
    if (self) {
        if (const QImage *hit = self->m_memory.object(key))
            co_return *hit;
    }

    const QFuture<QImage> decoding = decodeInBackground(data, cover);
    const QImage image = co_await decoding;
    if (image.isNull()) {
        qDebug().noquote() << "image: cannot decode" << url.toDisplayString();
        co_return image;
    }
    if (self)
        self->m_memory.insert(key, new QImage(image), costKiB(image));
    co_return image;
}

QFuture<QByteArray> QtNetworkImageCache::sharedFetch(const QUrl &url)
{
    const auto running = m_inFlight.constFind(url);
    if (running != m_inFlight.constEnd())
        return *running;
    auto promise = std::make_shared<Promise>();
    promise->start();
    const QFuture<QByteArray> future = promise->future();
    m_inFlight.insert(url, future);
    // Runs on by itself and settles the promise when it ends.
    fetch(url, std::move(promise));
    return future;
}

QCoro::Task<> QtNetworkImageCache::fetch(QUrl url, std::shared_ptr<Promise> promise)
{
    const QPointer<QtNetworkImageCache> self(this);
    QByteArray data;
    // Settles the promise however this ends; every waiter gets a result.
    const auto settle = qScopeGuard([&] {
        if (self)
            self->m_inFlight.remove(url);
        promise->addResult(data);
        promise->finish();
    });

    QNetworkRequest request(url);
    // Honours what the server said about freshness; what is still fresh on
    // disk is not fetched again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    net::RequestOptions options;
    // No picture needs more than this; a host that sends more is cut off
    // rather than allowed to fill the memory.
    options.maxBytes = 32 * 1024 * 1024;
    options.stallTimeout = stallTimeout;
    QCoro::Task<net::RequestResult> sending = net::fetch(manager(), request, options);
    const net::RequestResult reply = co_await std::move(sending);

    if (reply.ok()) {
        data = reply.body;
        co_return;
    }
    if (reply.status == 0 && self && !self->m_closing) {
        // No answer at all (offline, refused, timed out): the copy an earlier
        // run stored beats a blank place, even when it is no longer fresh.
        data = self->storedCopy(url);
    }
    qDebug().noquote() << "image" << url.toDisplayString() << ":"
                       << (reply.status != 0 && !reply.statusOk()
                                  ? QStringLiteral("status %1").arg(reply.status)
                                  : reply.errorString)
                       << (data.isEmpty() ? "" : "(showing the stored copy)");
}

QByteArray QtNetworkImageCache::storedCopy(const QUrl &url) const
{
    if (!m_diskCache)
        return QByteArray();
    const QNetworkCacheMetaData meta = m_diskCache->metaData(url);
    const int status = meta.attributes().value(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!meta.isValid() || status < 200 || status > 299)
        return QByteArray();
    const std::unique_ptr<QIODevice> device(m_diskCache->data(url));
    return device ? device->readAll() : QByteArray();
}
