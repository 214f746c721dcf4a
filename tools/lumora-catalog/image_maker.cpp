/*
 * Draws and caches PNG covers: png first looks up the path in the byte-costed cache. On a miss it
 * takes the size from the path and the colour from the name, then paints, encodes and stores the
 * picture.
 */
#include "image_maker.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

ImageMaker::ImageMaker(qsizetype budgetBytes)
    : m_cache(budgetBytes)
{ }

QSize ImageMaker::sizeFor(const QString &path)
{
    // Programme artwork fills a wide header; everything else is a square cover.
    if (path.startsWith(QLatin1String("/art/")))
        return QSize(960, 540);
    return QSize(256, 256);
}

QByteArray ImageMaker::png(const QString &path, const QString &name)
{
    if (const QByteArray *cached = m_cache.object(path))
        return *cached;

    const QSize size = sizeFor(path);
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    // The first two digest bytes are read as a 16-bit number and folded into 0..359: bytes 0x12
    // 0x34 give 4660, which is hue 340. The same name always gets the same colour.
    const int hue = (quint8(digest[0]) << 8 | quint8(digest[1])) % 360;
    const QColor base = QColor::fromHsv(hue, 120, 170);

    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, base.lighter(125));
    gradient.setColorAt(1, base.darker(160));
    p.fillRect(image.rect(), gradient);

    // A high surrogate takes its pair too, so a character outside the basic plane is not cut in
    // half.
    const QString letter = name.isEmpty() ? QStringLiteral("♪") : name.left(name.front().isHighSurrogate() ? 2 : 1).toUpper();
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // The letter is 11/20 of the picture's height: 140 px on a 256 cover, 297 px on 540-high
    // artwork.
    font.setPixelSize(size.height() * 11 / 20);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    p.drawText(image.rect(), Qt::AlignCenter, letter);
    p.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A picture larger than the whole budget is served but not kept.
    m_cache.insert(path, new QByteArray(bytes), std::max<qsizetype>(1, bytes.size()));
    return bytes;
}
