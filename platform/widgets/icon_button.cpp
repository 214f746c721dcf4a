#include "icon_button.h"

#include <QToolButton>

QToolButton *makeIconButton(const QIcon &icon, const QString &tip, QWidget *parent, int iconSize)
{
    auto *button = new QToolButton(parent);
    setUpIconButton(button, icon, tip, iconSize);
    return button;
}

void setUpIconButton(QToolButton *button, const QIcon &icon, const QString &tip, int iconSize)
{
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    // A click does not leave a focus ring behind; Tab still reaches it.
    button->setFocusPolicy(Qt::TabFocus);
}
