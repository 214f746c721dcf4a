// The image requests every picture of the app goes through, against a cache
// that holds each answer until the test lets it go: a copy in memory comes
// at once, no cache gives a blank place at once, an answer on its way
// reaches its owner once, and never after the owner is gone, the requests
// are gone, or the owner has moved on to another address.
#include <QImage>
#include <QtTest>

#include <memory>
#include <optional>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include "network_image_cache.h"
#include "plugin_registry.h"
#include "widgets/image_requests.h"

class HeldImageCache : public NetworkImageCache
{
    Q_OBJECT
public:
    QHash<QUrl, QImage> answers;
    QImage inMemory;
    int fetches = 0;
    int resumed = 0;

    QCoro::Task<QImage> loadImage(QUrl url, QSize) override
    {
        ++fetches;
        // The call in its own statement, then the await (g++ 12 and awaited
        // temporaries).
        auto held = qCoro(this, &HeldImageCache::released);
        co_await held;
        ++resumed;
        co_return answers.value(url);
    }

    // Lets every held fetch go; they resume from the event loop.
    void releaseAll()
    {
        Q_EMIT released();
        QTRY_COMPARE(resumed, fetches);
    }
    QImage cachedImage(const QUrl &, QSize) const override { return inMemory; }

Q_SIGNALS:
    void released();
};

namespace {

QImage picture(int side)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

const QUrl first(QStringLiteral("https://img.localhost/a.png"));
const QUrl second(QStringLiteral("https://img.localhost/b.png"));

} // namespace

class TestImageRequests : public QObject
{
    Q_OBJECT
    HeldImageCache *m_cache = nullptr;

private Q_SLOTS:
    void init()
    {
        PluginRegistry::instance().registerPlugin(
            "NetworkImageCachePlugin", std::make_unique<HeldImageCache>());
        m_cache = PluginRegistry::instance().find<HeldImageCache>();
        QVERIFY(m_cache);
        m_cache->answers = { { first, picture(10) }, { second, picture(20) } };
    }

    void cleanup()
    {
        // Every fetch still held ends before the cache goes.
        if (m_cache)
            m_cache->releaseAll();
        PluginRegistry::instance().clear();
        m_cache = nullptr;
    }

    void fetch_data()
    {
        QTest::addColumn<QString>("scenario");
        // The side of the image fetch returned at once; -1: none, 0: a blank place.
        QTest::addColumn<int>("atOnce");
        // The sides of the images that reached the owner later (0: blank).
        QTest::addColumn<QList<int>>("arrived");

        QTest::newRow("in memory: at once, nothing later") << "in memory" << 30 << QList<int> {};
        QTest::newRow("no cache: a blank place at once") << "no cache" << 0 << QList<int> {};
        QTest::newRow("on its way: arrives once") << "arrives" << -1 << QList<int> { 10 };
        QTest::newRow("failed: a blank place") << "fails" << -1 << QList<int> { 0 };
        QTest::newRow("another address since: the newer wins") << "restarted" << -1 << QList<int> { 20 };
        QTest::newRow("the same address, larger: both arrive") << "twice" << -1 << QList<int> { 10, 10 };
        QTest::newRow("owner gone") << "owner gone" << -1 << QList<int> {};
        QTest::newRow("requests gone before their owner") << "requests gone" << -1 << QList<int> {};
    }
    void fetch()
    {
        QFETCH(QString, scenario);
        QFETCH(int, atOnce);
        QFETCH(QList<int>, arrived);

        if (scenario == "no cache") {
            PluginRegistry::instance().clear();
            m_cache = nullptr;
        } else if (scenario == "in memory") {
            m_cache->inMemory = picture(30);
        } else if (scenario == "fails") {
            m_cache->answers.clear();
        }

        auto owner = std::make_unique<QObject>();
        auto requests = std::make_unique<ImageRequests>();
        QList<int> seen;
        const auto note = [&seen](const QImage &image) { seen << image.width(); };

        const std::optional<QImage> now = requests->fetch(owner.get(), first, QSize(40, 40), note);
        QCOMPARE(now.has_value(), atOnce >= 0);
        if (now)
            QCOMPARE(now->width(), atOnce);
        if (scenario == "restarted") {
            requests->restart();
            QVERIFY(!requests->fetch(owner.get(), second, QSize(40, 40), note));
        } else if (scenario == "twice") {
            QVERIFY(!requests->fetch(owner.get(), first, QSize(80, 80), note));
        } else if (scenario == "owner gone") {
            owner.reset();
        } else if (scenario == "requests gone") {
            requests.reset();
        }
        // Nothing arrives before the cache answers.
        QCOMPARE(seen, QList<int> {});

        if (m_cache) {
            // A copy in memory asks nothing of the network.
            if (atOnce >= 0)
                QCOMPARE(m_cache->fetches, 0);
            m_cache->releaseAll();
        }
        QCOMPARE(seen, arrived);
    }
};

QTEST_MAIN(TestImageRequests)
#include "tst_image_requests.moc"
