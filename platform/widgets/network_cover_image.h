#pragma once

#include "network_image_widget.h"
#include "platform_export.h"

// A cover picture with rounded corners that fills its whole place, cut to
// fit, never stretched.
class LUMORA_PLATFORM_EXPORT NetworkCoverImage : public NetworkImageWidget
{
    Q_OBJECT
public:
    explicit NetworkCoverImage(QWidget *parent = nullptr);

    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // Width over height asked of layouts (square covers: 1); 0 leaves the
    // height to the layout.
    qreal aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(qreal ratio);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    QPainterPath outline(const QRectF &rect) const override;

private:
    qreal m_cornerRadius = 8;
    qreal m_aspectRatio = 1;
};
