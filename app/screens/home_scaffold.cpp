/*
 * Lays out a fixed 56-pixel app bar, in the theme's primary colours with the title at its left,
 * above an empty body that fills the rest of the height.
 */
#include "home_scaffold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/theme.h"

const QString HomeScaffold::title = QStringLiteral("Lumora");

HomeScaffold::HomeScaffold(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeScaffold"));
    setAutoFillBackground(true);
    const ColorScheme &scheme = Theme::current();

    auto *appBar = new QWidget(this);
    appBar->setObjectName(QStringLiteral("appBar"));
    appBar->setAutoFillBackground(true);
    QPalette barPalette = appBar->palette();
    // Window colours the bar's filled background and WindowText the title drawn on it.
    barPalette.setColor(QPalette::Window, scheme.primary);
    barPalette.setColor(QPalette::WindowText, scheme.onPrimary);
    appBar->setPalette(barPalette);
    appBar->setFixedHeight(56);

    auto *titleLabel = new QLabel(title, appBar);
    titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    titleLabel->setFont(Theme::font(20));
    auto *barLayout = new QHBoxLayout(appBar);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(titleLabel);
    // The stretch holds the title at the left edge rather than spreading it across the bar.
    barLayout->addStretch();

    auto *body = new QWidget(this);
    body->setObjectName(QStringLiteral("homeBody"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appBar);
    // Stretch factor 1 gives the body every pixel the bar does not take.
    layout->addWidget(body, 1);
}
