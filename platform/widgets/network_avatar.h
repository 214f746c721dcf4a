#pragma once

#include "network_image_widget.h"
#include "platform_export.h"

// A round picture (a speaker, a programme) of a fixed diameter.
class LUMORA_PLATFORM_EXPORT NetworkAvatar : public NetworkImageWidget
{
    Q_OBJECT
public:
    explicit NetworkAvatar(int diameter = 40, QWidget *parent = nullptr);

    int diameter() const { return m_diameter; }
    void setDiameter(int diameter);

    QSize sizeHint() const override;

protected:
    QPainterPath outline(const QRectF &rect) const override;

private:
    int m_diameter = 40;
};
