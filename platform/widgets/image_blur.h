#pragma once

#include <QImage>

#include "platform_export.h"

class LUMORA_PLATFORM_EXPORT ImageBlur
{
public:
    // Gaussian blur with standard deviation sigma (pixels) in both
    // directions; edges repeat their border pixels. Same size and format
    // family (ARGB32 premultiplied) as the input.
    static QImage gaussian(const QImage &image, qreal sigma);
};
