#pragma once

#include <QIcon>
#include <QString>

#include "platform_export.h"

class QToolButton;
class QWidget;

// The app's icon-only controls: raised only under the pointer, reached with
// Tab, the hand cursor over them, and a tooltip that is also the name a
// screen reader says. The tips are the app's own fixed texts, never a
// catalogue's, so they go in as they are.
constexpr int iconButtonIconSize = 24;

LUMORA_PLATFORM_EXPORT QToolButton *makeIconButton(
    const QIcon &icon, const QString &tip, QWidget *parent, int iconSize = iconButtonIconSize);

// The same manners for a button made elsewhere (a subclass sets itself up).
LUMORA_PLATFORM_EXPORT void setUpIconButton(
    QToolButton *button, const QIcon &icon, const QString &tip, int iconSize = iconButtonIconSize);
