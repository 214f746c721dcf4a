/*
 * Checks ImageBlur::gaussian against fixed numbers. A flat colour stays within 2 levels of itself
 * out to the borders. A black-to-white step matches the normal distribution at set distances from
 * the edge. Zero deviation, a null image and a 1x1 image come back unblurred, null and 1x1.
 */
#include <QPainter>
#include <QTest>

#include <cmath>

#include "widgets/image_blur.h"

// The start screen's blur: a Gaussian of the given deviation, with edges
// that do not darken.
class TestImageBlur : public QObject
{
    Q_OBJECT

    static int grey(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)); }

private Q_SLOTS:
    void uniformImageStaysUniformUpToTheEdges()
    {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(QColor(200, 120, 40));
        // A deviation of 10 on a solid fill; the corners and the middles of the top and left
        // borders are checked, as well as the centre, because a blur that treats outside pixels as
        // black would darken them first.
        const QImage blurred = ImageBlur::gaussian(image, 10);
        QCOMPARE(blurred.size(), image.size());
        for (const QPoint p :
            { QPoint(0, 0), QPoint(119, 79), QPoint(60, 0), QPoint(0, 40), QPoint(60, 40) }) {
            const QColor c = blurred.pixelColor(p);
            QVERIFY2(std::abs(c.red() - 200) <= 2 && std::abs(c.green() - 120) <= 2
                    && std::abs(c.blue() - 40) <= 2,
                qPrintable(QStringLiteral("(%1,%2): %3").arg(p.x()).arg(p.y()).arg(c.name())));
        }
    }

    // A black-to-white step, blurred with deviation s, follows the normal
    // distribution: half way at the edge, 84 % one deviation in, 16 % one out.
    void stepEdgeFollowsTheNormalDistribution_data()
    {
        QTest::addColumn<qreal>("sigma");
        QTest::newRow("10, as on the start screen") << 10.0;
        QTest::newRow("3, no downscaling") << 3.0;
        QTest::newRow("25") << 25.0;
    }
    void stepEdgeFollowsTheNormalDistribution()
    {
        QFETCH(qreal, sigma);
        // The step sits at x = 200, so 200 pixels lie on each side; that is more than 3s + 2 for
        // every row, even s = 25 (77 pixels).
        const int w = 400, h = 40, edge = 200;
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(edge, 0, w - edge, h, Qt::white);

        const QImage blurred = ImageBlur::gaussian(image, sigma);
        // The deviation is truncated for the pixel offsets; every data row uses a whole number, so
        // nothing is lost.
        const int s = int(sigma);
        const int tolerance = 14;
        // Pixel edge + s has its centre s + 0.5 into the white, and pixel edge - s - 1 has its
        // centre s + 0.5 into the black, so the two checks mirror each other. The targets are 0.84
        // * 255 ≈ 214 and 0.16 * 255 ≈ 41.
        QVERIFY(std::abs(grey(blurred, edge + s, h / 2) - 214) <= tolerance);
        QVERIFY(std::abs(grey(blurred, edge - s - 1, h / 2) - 41) <= tolerance);
        // Pixel 200 has its centre half a pixel into the white. At s = 3 that gives Φ(0.5/3) ≈
        // 0.566, so 0.566 * 255 ≈ 144, which is 16 above 128; the doubled tolerance of 28 allows
        // for this.
        QVERIFY(std::abs(grey(blurred, edge, h / 2) - 128) <= 2 * tolerance);
        // At 3s + 2 the normal distribution is above 99.8 %, which is about 254.6 of 255; the
        // limits of 245 and 10 leave slack for an approximate kernel.
        QVERIFY(grey(blurred, edge + 3 * s + 2, h / 2) >= 245);
        QVERIFY(grey(blurred, edge - 3 * s - 2, h / 2) <= 10);
    }

    void zeroDeviationAndEmptyImagesPassThrough()
    {
        QImage image(10, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.setPixel(5, 5, qRgb(0, 0, 255));
        // With deviation 0 the lone blue pixel must keep its exact value, which any blur would
        // spread into the red around it.
        QCOMPARE(ImageBlur::gaussian(image, 0).pixel(5, 5), qRgb(0, 0, 255));
        QVERIFY(ImageBlur::gaussian(QImage(), 10).isNull());
        // A 1x1 image is smaller than any kernel, yet it must keep its size.
        QCOMPARE(ImageBlur::gaussian(QImage(1, 1, QImage::Format_RGB32), 10).size(), QSize(1, 1));
    }
};

QTEST_GUILESS_MAIN(TestImageBlur)
#include "tst_image_blur.moc"
