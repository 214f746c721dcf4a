#pragma once

#include <QList>

#include "widgets/lazy_tab_page.h"

// The home screen's More section: four further content lines, each the
// album categories of its own id list, under a scrollable, centred tab bar.
class HomeMoreEmbbedPage : public LazyTabPage
{
    Q_OBJECT
public:
    struct Line
    {
        QString label;
        QList<qint64> categoryIds;
    };
    // The tabs in order, with the categories each one shows.
    static QList<Line> lines();

    explicit HomeMoreEmbbedPage(QWidget *parent = nullptr);
    ~HomeMoreEmbbedPage() override;
};
