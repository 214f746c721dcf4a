// The round avatar and the cover image, offscreen, loading through the real
// image cache from the real HTTPS test host: placeholder while loading, the
// image in its shape once loaded, a blank place on failure, and no harm when
// a widget goes away or changes address while its image is on the way.
#include <QtTest>

#include <QBuffer>
#include <QImage>

#include <memory>

#include "platform/temp_path_provider.h"
#include "plugin_registry.h"
#include "qt/images/qt_network_image_cache.h"
#include "support/test_host.h"
#include "widgets/network_avatar.h"
#include "widgets/network_cover_image.h"

using namespace std::chrono_literals;

namespace {

TestHost::Answer pngAnswer(QColor colour, std::chrono::milliseconds delay = 0ms)
{
    QImage image(QSize(80, 40), QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    TestHost::Answer answer = TestHost::Answer::text(bytes, "image/png");
    answer.delay = delay;
    return answer;
}

} // namespace

class TestNetworkImageWidgets : public QObject
{
    Q_OBJECT
    TestHost m_host;
    QTemporaryDir m_root;
    const QColor m_placeholder = QColor(90, 90, 90);
    const QColor m_background = QColor(10, 20, 30);

    QUrl url(const QString &path) const { return QUrl(m_host.origin("img.localhost") + path); }

    void usePalette(QWidget &w) const
    {
        QPalette p = w.palette();
        p.setColor(QPalette::Midlight, m_placeholder);
        p.setColor(QPalette::Window, m_background);
        w.setPalette(p);
    }

    static QColor pixel(QWidget &w, QPoint at)
    {
        return w.grab().toImage().pixelColor(at);
    }
    static QPoint centre(const QWidget &w) { return QPoint(w.width() / 2, w.height() / 2); }

    static std::unique_ptr<NetworkImageWidget> make(const QString &kind)
    {
        if (kind == "avatar")
            return std::make_unique<NetworkAvatar>(40);
        auto cover = std::make_unique<NetworkCoverImage>();
        cover->resize(80, 80);
        return cover;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_host.start());
        QVERIFY(m_root.isValid());
        PluginRegistry::instance().registerPlugin(
            "PathProviderPlugin", std::make_unique<TempPathProvider>(m_root.path()));
        PluginRegistry::instance().registerPlugin(
            "NetworkImageCachePlugin", std::make_unique<QtNetworkImageCache>());
    }
    void cleanupTestCase() { PluginRegistry::instance().clear(); }

    void placeholderThenImageInItsShape_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("avatar") << "avatar";
        QTest::newRow("cover") << "cover";
    }
    void placeholderThenImageInItsShape()
    {
        QFETCH(QString, kind);
        const QString path = "/shape-" + kind + ".png";
        m_host.serve("img.localhost", path, pngAnswer(Qt::red, 300ms));
        const auto w = make(kind);
        usePalette(*w);

        w->setUrl(url(path));
        w->show();
        QCOMPARE(w->status(), NetworkImageWidget::Status::Loading);
        QCOMPARE(pixel(*w, centre(*w)), m_placeholder);

        QTRY_COMPARE(w->status(), NetworkImageWidget::Status::Loaded);
        QCOMPARE(pixel(*w, centre(*w)), QColor(Qt::red));
        // The corner lies outside the circle and outside the rounded corner.
        QVERIFY(pixel(*w, QPoint(0, 0)) != QColor(Qt::red));
    }

    void failureLeavesABlankPlace()
    {
        m_host.serve("img.localhost", "/missing.png", TestHost::Answer::withStatus(404));
        NetworkAvatar w(40);
        usePalette(w);

        w.setUrl(url("/missing.png"));
        w.show();

        QTRY_COMPARE(w.status(), NetworkImageWidget::Status::Failed);
        const QColor seen = pixel(w, centre(w));
        QVERIFY(seen != m_placeholder);
        QVERIFY(seen != QColor(Qt::red));
        QCOMPARE(w.size(), QSize(40, 40)); // the place is kept
    }

    void destroyedWhileLoading()
    {
        m_host.serve("img.localhost", "/slow.png", pngAnswer(Qt::red, 300ms));
        auto *doomed = new NetworkAvatar(40);
        doomed->setUrl(url("/slow.png"));
        doomed->show();
        QTRY_COMPARE(m_host.requestsTo("img.localhost", "/slow.png").size(), 1);
        delete doomed;

        // The answer arrives after that widget has gone; the next one
        // shares the same fetch and shows the image.
        NetworkAvatar next(40);
        next.setUrl(url("/slow.png"));
        next.show();
        QTRY_COMPARE(next.status(), NetworkImageWidget::Status::Loaded);
        QCOMPARE(m_host.requestsTo("img.localhost", "/slow.png").size(), 1);
    }

    void aLateAnswerForAnEarlierAddressIsDropped()
    {
        m_host.serve("img.localhost", "/old.png", pngAnswer(Qt::red, 400ms));
        m_host.serve("img.localhost", "/new.png", pngAnswer(Qt::blue));
        NetworkCoverImage w;
        w.resize(80, 80);
        usePalette(w);

        w.setUrl(url("/old.png"));
        w.show();
        w.setUrl(url("/new.png"));
        QTRY_COMPARE(w.status(), NetworkImageWidget::Status::Loaded);
        QCOMPARE(pixel(w, centre(w)), QColor(Qt::blue));

        // Past the old answer's delay: still the new image.
        QTRY_COMPARE(m_host.requestsTo("img.localhost", "/old.png").size(), 1);
        QTest::qWait(600);
        QCOMPARE(pixel(w, centre(w)), QColor(Qt::blue));
    }
};

QTEST_MAIN(TestNetworkImageWidgets)
#include "tst_network_image_widgets.moc"
