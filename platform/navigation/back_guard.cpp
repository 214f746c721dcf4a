/*
 * Attaches a leave check to a page as its child, then finds it among the page's direct children.
 */
#include "back_guard.h"

#include <QWidget>

BackGuard::BackGuard(QWidget *page, std::function<bool()> mayLeave)
    : QObject(page)
    , m_mayLeave(std::move(mayLeave))
{ }

BackGuard *BackGuard::of(const QWidget *page)
{
    return page ? page->findChild<BackGuard *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
