#pragma once

#include "widgets/lazy_tab_page.h"

// The home screen's Bible section: the books of the Old and of the New
// Testament under a fixed bar of two tabs, the Old Testament first.
class BibleBookEmbbedHomePage : public LazyTabPage
{
    Q_OBJECT
public:
    static const QString oldTestamentLabel;
    static const QString newTestamentLabel;

    explicit BibleBookEmbbedHomePage(QWidget *parent = nullptr);
    ~BibleBookEmbbedHomePage() override;
};
