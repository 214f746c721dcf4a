#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <chrono>
#include <optional>

#include "platform_export.h"

class QWidget;

struct ToastStyle
{
    std::chrono::milliseconds duration { 2300 };
    QColor background = QColor(0, 0, 0, 222); // black at 87 %
    QColor textColor = QColor(Qt::white);
    int fontSize = 15; // pixels
    // Replaces the app's typeface; its pixel size wins over fontSize.
    std::optional<QFont> font;
};

// Short messages centred over the window, reachable from any screen.
class LUMORA_PLATFORM_EXPORT Toast
{
public:
    // Shows text over the window of anyWidget, replacing a toast that is
    // still up. Uses the window's toast layer, installing one if needed.
    static void show(QWidget *anyWidget, const QString &text, const ToastStyle &style = {});
};
