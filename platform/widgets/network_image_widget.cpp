#include "network_image_widget.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The centred part of an image of imageSize that has the aspect ratio of
// target: the image fills the target without being stretched.
QRectF coverSource(const QSizeF &imageSize, const QSizeF &target)
{
    if (target.isEmpty() || imageSize.isEmpty())
        return QRectF(QPointF(0, 0), imageSize);
    const QSizeF crop = target.scaled(imageSize, Qt::KeepAspectRatio);
    return QRectF(
        QPointF((imageSize.width() - crop.width()) / 2, (imageSize.height() - crop.height()) / 2), crop);
}

} // namespace

NetworkImageWidget::NetworkImageWidget(QWidget *parent)
    : QWidget(parent)
{ }

void NetworkImageWidget::setUrl(const QUrl &url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_requests.restart();
    m_image = QImage();
    m_shaped = QImage();
    m_requested = QSize();
    setStatus(url.isEmpty() ? Status::Empty : Status::Loading);
    update();
    ensureLoaded();
}

QSize NetworkImageWidget::pixelSize() const
{
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void NetworkImageWidget::ensureLoaded()
{
    if (m_url.isEmpty() || m_status == Status::Failed)
        return;
    // Hidden widgets (another tab, rows not yet laid out) wait for showEvent:
    // by then the layout has given them their real size.
    if (!isVisible())
        return;
    const QSize pixels = pixelSize();
    if (pixels.isEmpty())
        return;
    if (m_requested.isValid() && m_requested.width() >= pixels.width()
        && m_requested.height() >= pixels.height())
        return;
    m_requested = pixels;
    const std::optional<QImage> now
        = m_requests.fetch(this, m_url, pixels, [this](const QImage &image) { showResult(image); });
    if (now)
        showResult(*now);
}

void NetworkImageWidget::showResult(const QImage &image)
{
    if (image.isNull()) {
        // When only a larger copy failed, the smaller one stays.
        if (m_image.isNull()) {
            setStatus(Status::Failed);
            update();
        }
        return;
    }
    // A smaller answer arriving after a larger one changes nothing.
    if (!m_image.isNull() && image.width() < m_image.width())
        return;
    m_image = image;
    m_shaped = QImage();
    setStatus(Status::Loaded);
    update();
}

void NetworkImageWidget::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged(status);
}

QImage NetworkImageWidget::shaped() const
{
    QImage out(pixelSize(), QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatioF());
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The shape first, then the image only where the shape is: this gives
    // smooth edges, which a clip path does not.
    const QPainterPath path = outline(QRectF(rect()));
    painter.fillPath(path, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    const QRectF target = path.boundingRect();
    painter.drawImage(target, m_image, coverSource(m_image.size(), target.size()));
    return out;
}

void NetworkImageWidget::paintEvent(QPaintEvent *)
{
    if (m_status == Status::Empty || m_status == Status::Failed)
        return;
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline(QRectF(rect())), palette().color(QPalette::Midlight));
        return;
    }
    if (m_shaped.isNull() || m_shaped.size() != pixelSize())
        m_shaped = shaped();
    painter.drawImage(QPointF(0, 0), m_shaped);
}

void NetworkImageWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shaped = QImage();
    ensureLoaded();
}

void NetworkImageWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The screen, and with it the pixel ratio, is known once shown.
    ensureLoaded();
}
