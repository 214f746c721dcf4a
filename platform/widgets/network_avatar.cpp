/*
 * Sizes the widget as a fixed square of the diameter and gives the base class a circular outline
 * to fill.
 */
#include "network_avatar.h"

#include <QPainterPath>

NetworkAvatar::NetworkAvatar(int diameter, QWidget *parent)
    : NetworkImageWidget(parent)
{
    setDiameter(diameter);
}

void NetworkAvatar::setDiameter(int diameter)
{
    m_diameter = qMax(0, diameter);
    setFixedSize(m_diameter, m_diameter);
    updateGeometry();
}

QSize NetworkAvatar::sizeHint() const
{
    return QSize(m_diameter, m_diameter);
}

QPainterPath NetworkAvatar::outline(const QRectF &rect) const
{
    // A circle centred in whatever place a layout gives.
    const qreal d = qMin(rect.width(), rect.height());
    QPainterPath path;
    path.addEllipse(QRectF(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d));
    return path;
}
