#pragma once

#include <QObject>

#include <functional>

#include "platform_export.h"

class QWidget;

// Attached to a page, it is asked before the back action leaves the page;
// mayLeave returning false keeps the page where it is.
class LUMORA_PLATFORM_EXPORT BackGuard : public QObject
{
    Q_OBJECT
public:
    BackGuard(QWidget *page, std::function<bool()> mayLeave);

    bool mayLeave() const { return !m_mayLeave || m_mayLeave(); }

    // The guard attached to page, or nullptr.
    static BackGuard *of(const QWidget *page);

private:
    std::function<bool()> m_mayLeave;
};
