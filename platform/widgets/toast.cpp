/*
 * Sends a message to the nearest ToastLayer, creating one on the top-level window if none exists;
 * with a null widget the message is only logged.
 */
#include "toast.h"

#include <QDebug>

#include "toast_layer.h"

void Toast::show(QWidget *anyWidget, const QString &text, const ToastStyle &style)
{
    if (!anyWidget) {
        qDebug().noquote() << "toast without a window:" << text;
        return;
    }
    ToastLayer *layer = ToastLayer::of(anyWidget);
    if (!layer)
        layer = new ToastLayer(anyWidget->window());
    layer->showMessage(text, style);
}
