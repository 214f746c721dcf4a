#pragma once

#include <QString>

class QWidget;

enum class PageTransition {
    None, // shown at once
    SlideFromBottom, // slides in from the bottom edge over 250 ms
    Standard, // rises a little and fades in over 300 ms
};

// A page on the navigator's stack together with the name it was generated
// from. The page stays alive (and keeps its state) while covered by later
// pages; it is destroyed when popped or replaced.
struct PageRoute
{
    QWidget *page = nullptr;
    QString name;
    PageTransition transition = PageTransition::Standard;
};
