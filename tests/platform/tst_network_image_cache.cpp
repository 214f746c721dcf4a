// The network image cache against the real HTTPS test host, with its disk
// cache in a temporary cache folder: decoding at the size asked, one fetch
// per address, failures that come back as null images, and images kept on
// disk for the next run (fresh ones without asking, stale ones when no
// answer comes).
#include <QtTest>

#include <QBuffer>
#include <QImage>

#include <memory>

#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "qt/images/qt_network_image_cache.h"
#include "support/await.h"
#include "support/test_host.h"

using namespace std::chrono_literals;

namespace {

QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TestHost::Answer pngAnswer(QSize size = QSize(40, 20))
{
    return TestHost::Answer::text(png(size, Qt::red), "image/png");
}

} // namespace

class TestNetworkImageCache : public QObject
{
    Q_OBJECT
    TestHost m_host;
    std::unique_ptr<QTemporaryDir> m_root;

    QUrl url(const QString &path) const { return QUrl(m_host.origin("img.localhost") + path); }
    int requestsTo(const QString &path) const { return int(m_host.requestsTo("img.localhost", path).size()); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_host.start()); }
    void init()
    {
        m_host.clearAnswers();
        m_host.clearRequests();
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        PluginRegistry::instance().registerPlugin(
            "PathProviderPlugin", std::make_unique<TempPathProvider>(m_root->path()));
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void decodesAtTheSizeAsked_data()
    {
        QTest::addColumn<QSize>("cover");
        QTest::addColumn<QSize>("expected");
        // The image is 40 x 20.
        QTest::newRow("own size") << QSize() << QSize(40, 20);
        QTest::newRow("covers a square") << QSize(10, 10) << QSize(20, 10);
        QTest::newRow("covers a tall place") << QSize(8, 16) << QSize(32, 16);
        QTest::newRow("never scaled up") << QSize(100, 100) << QSize(40, 20);
    }
    void decodesAtTheSizeAsked()
    {
        QFETCH(QSize, cover);
        QFETCH(QSize, expected);
        m_host.serve("img.localhost", "/a.png", pngAnswer());
        QtNetworkImageCache cache;

        const QImage image = await(cache.loadImage(url("/a.png"), cover));

        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2), QColor(Qt::red));
    }

    void secondRequestIsServedFromMemory()
    {
        m_host.serve("img.localhost", "/b.png", pngAnswer());
        QtNetworkImageCache cache;
        QVERIFY(cache.cachedImage(url("/b.png"), QSize(10, 10)).isNull());

        QVERIFY(!await(cache.loadImage(url("/b.png"), QSize(10, 10))).isNull());
        QCOMPARE(cache.cachedImage(url("/b.png"), QSize(10, 10)).size(), QSize(20, 10));
        QCOMPARE(await(cache.loadImage(url("/b.png"), QSize(10, 10))).size(), QSize(20, 10));

        QCOMPARE(requestsTo("/b.png"), 1);
    }

    void simultaneousRequestsShareOneFetch()
    {
        TestHost::Answer answer = pngAnswer();
        answer.delay = 200ms;
        m_host.serve("img.localhost", "/c.png", answer);
        QtNetworkImageCache cache;

        // All three are asked before the first answer arrives; sizes differ,
        // so it is the fetch that is shared, not a decoded image.
        QCoro::Task<QImage> small = cache.loadImage(url("/c.png"), QSize(10, 10));
        QCoro::Task<QImage> whole = cache.loadImage(url("/c.png"), QSize());
        QCoro::Task<QImage> smallAgain = cache.loadImage(url("/c.png"), QSize(10, 10));

        QCOMPARE(await(std::move(small)).size(), QSize(20, 10));
        QCOMPARE(await(std::move(whole)).size(), QSize(40, 20));
        QCOMPARE(await(std::move(smallAgain)).size(), QSize(20, 10));
        QCOMPARE(requestsTo("/c.png"), 1);
    }

    void loadStillWaitingWhenTheCacheGoesEndsNull()
    {
        TestHost::Answer answer = pngAnswer();
        answer.delay = 5s;
        m_host.serve("img.localhost", "/slow.png", answer);
        auto cache = std::make_unique<QtNetworkImageCache>();
        QCoro::Task<QImage> waiting = cache->loadImage(url("/slow.png"), QSize(10, 10));
        QTRY_COMPARE(requestsTo("/slow.png"), 1);

        // The request is ended with the cache; its waiter hears at once
        // instead of never, and nothing of the fetch is left behind.
        QElapsedTimer timer;
        timer.start();
        cache.reset();
        QVERIFY(await(std::move(waiting)).isNull());
        QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    }

    void failuresGiveNull_data()
    {
        QTest::addColumn<QString>("address"); // a path on the image host, or a whole address
        QTest::addColumn<int>("answer"); // 0 none, 1 404, 2 dropped connection, 3 text
        QTest::addColumn<int>("requests");

        QTest::newRow("404") << "/d404.png" << 1 << 1;
        QTest::newRow("dropped connection") << "/ddrop.png" << 2 << 1;
        QTest::newRow("not an image") << "/dtext.png" << 3 << 1;
        QTest::newRow("file address") << "file:///etc/hosts" << 0 << 0;
        QTest::newRow("empty address") << "" << 0 << 0;
    }
    void failuresGiveNull()
    {
        QFETCH(QString, address);
        QFETCH(int, answer);
        QFETCH(int, requests);
        if (answer == 1)
            m_host.serve("img.localhost", address, TestHost::Answer::withStatus(404));
        else if (answer == 2)
            m_host.serve("img.localhost", address, TestHost::Answer::dropped());
        else if (answer == 3)
            m_host.serve("img.localhost", address, TestHost::Answer::text("hello", "image/png"));
        const QUrl target = address.startsWith('/') ? url(address) : QUrl(address);
        QtNetworkImageCache cache;

        QVERIFY(await(cache.loadImage(target, QSize(10, 10))).isNull());

        QCOMPARE(int(m_host.requests().size()), requests);
        QVERIFY(cache.cachedImage(target, QSize(10, 10)).isNull());
    }

    void freshImagesComeFromDiskInTheNextRun()
    {
        TestHost::Answer answer = pngAnswer();
        answer.headers = { { "Cache-Control", "max-age=3600" } };
        m_host.serve("img.localhost", "/f.png", answer);
        {
            QtNetworkImageCache firstRun;
            QVERIFY(!await(firstRun.loadImage(url("/f.png"), QSize())).isNull());
        }

        // Nothing in memory, another size: only the disk has it.
        QtNetworkImageCache secondRun;
        QCOMPARE(await(secondRun.loadImage(url("/f.png"), QSize(10, 10))).size(), QSize(20, 10));
        QCOMPARE(requestsTo("/f.png"), 1);
    }

    void staleCopyShownWhenNoAnswerComes()
    {
        // A host of its own, gone before the second run: that run gets no
        // answer at all and must find the image on disk.
        auto host = std::make_unique<TestHost>();
        QVERIFY(host->start());
        host->serve("img.localhost", "/e.png", pngAnswer());
        const QUrl address(host->origin("img.localhost") + "/e.png");
        {
            QtNetworkImageCache firstRun;
            QVERIFY(!await(firstRun.loadImage(address, QSize())).isNull());
        }
        QDirIterator stored(m_root->filePath("cache/images"), QDir::Files, QDirIterator::Subdirectories);
        QVERIFY2(stored.hasNext(), "nothing stored under cache/images");
        host.reset();

        QtNetworkImageCache secondRun;
        const QImage image = await(secondRun.loadImage(address, QSize(10, 10)));
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(20, 10));
    }
};

QTEST_GUILESS_MAIN(TestNetworkImageCache)
#include "tst_network_image_cache.moc"
