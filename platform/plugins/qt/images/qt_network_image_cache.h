#pragma once

#include <QCache>
#include <QFuture>
#include <QHash>
#include <QImage>

#include <chrono>
#include <memory>

#include "network_image_cache.h"
#include "platform_export.h"

class QNetworkAccessManager;
class QNetworkDiskCache;
template <typename T> class QPromise;

// The image cache on one shared QNetworkAccessManager with a
// QNetworkDiskCache in the cache folder the registered path provider names
// (subfolder "images"), plus decoded images in memory, keyed by address and
// size. The disk cache keeps its own records in its files, so no database
// is involved. Decoding runs on the global thread pool; results come back
// on the thread that asked. Use from the UI thread only.
class LUMORA_PLATFORM_EXPORT QtNetworkImageCache : public NetworkImageCache
{
    Q_OBJECT
public:
    // Decoded images kept in memory, in KiB.
    static constexpr int memoryBudgetKiB = 48 * 1024;
    // A transfer that receives nothing for this long fails.
    static constexpr std::chrono::milliseconds stallTimeout { 30000 };

    explicit QtNetworkImageCache(QObject *parent = nullptr);
    ~QtNetworkImageCache() override;

    QCoro::Task<QImage> loadImage(QUrl url, QSize cover) override;
    QImage cachedImage(const QUrl &url, QSize cover) const override;

    // The folder of the disk cache, or "" when there is no path provider
    // (then images are kept in memory only). Set up at the first load.
    QString diskCacheDirectory() const;

    // Decodes data at the size loadImage() describes; null when data is no
    // image. Safe on any thread.
    static QImage decode(const QByteArray &data, QSize cover);

private:
    using Promise = QPromise<QByteArray>;

    QNetworkAccessManager *manager();
    // The body at url, shared by every request made while it is fetched;
    // empty when the fetch failed.
    QFuture<QByteArray> sharedFetch(const QUrl &url);
    QCoro::Task<> fetch(QUrl url, std::shared_ptr<Promise> promise);
    // A stored copy from an earlier successful answer, or empty.
    QByteArray storedCopy(const QUrl &url) const;
    static QString memoryKey(const QUrl &url, QSize cover);

    QNetworkAccessManager *m_manager = nullptr;
    bool m_closing = false;
    QNetworkDiskCache *m_diskCache = nullptr;
    mutable QCache<QString, QImage> m_memory;
    QHash<QUrl, QFuture<QByteArray>> m_inFlight;
};
