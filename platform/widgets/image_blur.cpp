/*
 * Approximates a Gaussian blur with three box blurs run one after another. Each box blur is a
 * horizontal pass into a scratch image followed by a vertical pass back into the image. gaussian
 * returns a null image unchanged and a non-positive sigma unblurred, both in premultiplied ARGB
 * when not null. For a large sigma it blurs a smaller copy and scales it back up.
 */
#include "image_blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Three box blurs in a row approximate a Gaussian closely; their widths
// follow from sigma.
std::array<int, 3> boxRadii(qreal sigma)
{
    constexpr int n = 3;
    // The ideal box width is w = sqrt(12σ²/3 + 1). The lower width is made odd so each box has a
    // centre pixel. For σ=2: sqrt(17) ≈ 4.12, floored to 4, made odd as 3, so upper is 5.
    const qreal ideal = std::sqrt(12.0 * sigma * sigma / n + 1.0);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const qreal m
        = (12.0 * sigma * sigma - n * lower * lower - 4.0 * n * lower - 3.0 * n) / (-4.0 * lower - 4.0);
    // Sets how many passes take the lower width. For σ=2, m = (48−27−36−9)/(−16) = 1.5, which
    // rounds to 2, giving radii {1, 1, 2}.
    const int lowerCount = int(std::lround(m));
    std::array<int, 3> radii {};
    for (int i = 0; i < n; ++i)
        radii[i] = ((i < lowerCount ? lower : upper) - 1) / 2;
    return radii;
}

// One box pass along a line of `count` pixels spaced `stride` apart.
void boxLine(const QRgb *src, QRgb *dst, int count, int stride, int radius)
{
    if (radius <= 0) {
        for (int i = 0; i < count; ++i)
            dst[i * stride] = src[i * stride];
        return;
    }
    const int window = 2 * radius + 1;
    // Positions outside the line repeat the nearest edge pixel.
    auto at = [&](int i) { return src[std::clamp(i, 0, count - 1) * stride]; };
    long a = 0, r = 0, g = 0, b = 0;
    for (int i = -radius; i <= radius; ++i) {
        const QRgb p = at(i);
        a += qAlpha(p);
        r += qRed(p);
        g += qGreen(p);
        b += qBlue(p);
    }
    for (int i = 0; i < count; ++i) {
        // Adding half the window before dividing rounds each channel's average to the nearest
        // integer.
        dst[i * stride] = qRgba(int((r + window / 2) / window), int((g + window / 2) / window),
            int((b + window / 2) / window), int((a + window / 2) / window));
        // Slides the window one pixel: the pixel leaving at the left is subtracted and the one
        // entering at the right is added, so each output costs constant work whatever the radius.
        const QRgb out = at(i - radius);
        const QRgb in = at(i + radius + 1);
        a += qAlpha(in) - qAlpha(out);
        r += qRed(in) - qRed(out);
        g += qGreen(in) - qGreen(out);
        b += qBlue(in) - qBlue(out);
    }
}

void boxBlur(QImage &image, QImage &scratch, int radius)
{
    const int w = image.width();
    const int h = image.height();
    for (int y = 0; y < h; ++y)
        boxLine(reinterpret_cast<const QRgb *>(image.constScanLine(y)),
            reinterpret_cast<QRgb *>(scratch.scanLine(y)), w, 1, radius);
    // The step from one row to the next, counted in pixels instead of bytes.
    const int stride = int(scratch.bytesPerLine() / sizeof(QRgb));
    for (int x = 0; x < w; ++x)
        boxLine(reinterpret_cast<const QRgb *>(scratch.constBits()) + x,
            reinterpret_cast<QRgb *>(image.bits()) + x, h, stride, radius);
}

} // namespace

QImage ImageBlur::gaussian(const QImage &image, qreal sigma)
{
    if (image.isNull())
        return image;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (sigma <= 0.0)
        return source;

    // A wide blur keeps no fine detail, so it runs on a smaller copy and is
    // scaled back up; the result cannot be told apart and costs a fraction.
    const int factor = std::max(1, int(sigma / 2.5));
    QImage work = factor > 1 ? source.scaled(std::max(1, source.width() / factor),
                      std::max(1, source.height() / factor), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             : source;
    // Converted again so the QRgb scanline access below sees 32-bit premultiplied pixels whatever
    // format scaled() returned.
    work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // One scratch image of the working size is reused by all three passes.
    QImage scratch(work.size(), QImage::Format_ARGB32_Premultiplied);
    for (int radius : boxRadii(sigma / factor))
        boxBlur(work, scratch, radius);
    if (factor > 1)
        work = work.scaled(source.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return work;
}
