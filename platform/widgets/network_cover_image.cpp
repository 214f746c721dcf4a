/*
 * Gives the base class a rounded-rectangle outline and lets layouts derive the height from the
 * width by the aspect ratio; a ratio of 0 turns that off.
 */
#include "network_cover_image.h"

#include <QPainterPath>

#include <cmath>

NetworkCoverImage::NetworkCoverImage(QWidget *parent)
    : NetworkImageWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Matches the default ratio of 1.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void NetworkCoverImage::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void NetworkCoverImage::setAspectRatio(qreal ratio)
{
    m_aspectRatio = qMax<qreal>(0, ratio);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_aspectRatio > 0);
    setSizePolicy(policy);
    updateGeometry();
}

QSize NetworkCoverImage::sizeHint() const
{
    const int width = 160;
    return QSize(width, hasHeightForWidth() ? heightForWidth(width) : width);
}

bool NetworkCoverImage::hasHeightForWidth() const
{
    return m_aspectRatio > 0;
}

int NetworkCoverImage::heightForWidth(int width) const
{
    // A ratio of 16/9 at width 160 gives 90; -1 tells the layout there is no preferred height.
    return m_aspectRatio > 0 ? int(std::lround(width / m_aspectRatio)) : -1;
}

QPainterPath NetworkCoverImage::outline(const QRectF &rect) const
{
    QPainterPath path;
    // The radius is in pixels, whatever the widget's size.
    path.addRoundedRect(rect, m_cornerRadius, m_cornerRadius);
    return path;
}
