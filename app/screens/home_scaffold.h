#pragma once

#include <QWidget>

// The home screen's frame: an app bar with the app's title above an empty
// body. It stands where the home screen goes until the home navigation
// fills it.
class HomeScaffold : public QWidget
{
    Q_OBJECT
public:
    static const QString title;

    explicit HomeScaffold(QWidget *parent = nullptr);
};
