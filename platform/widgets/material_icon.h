#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

#include "platform_export.h"

// Icons drawn from the Material Icons font by their ligature name ("share",
// "play_arrow", "file_download", ...), tinted with the given colour. One
// icon set for every screen; the font is loaded from the system once.
LUMORA_PLATFORM_EXPORT QIcon materialIcon(const QString &name, const QColor &color, int size = 24);
// The icon font's family, or empty when the font is not installed.
LUMORA_PLATFORM_EXPORT QString materialIconFamily();
