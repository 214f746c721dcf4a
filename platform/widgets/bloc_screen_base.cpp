#include "bloc_screen_base.h"

#include <QVBoxLayout>

BlocScreenBase::BlocScreenBase(QWidget *parent)
    : QWidget(parent)
{
    m_scope = new Scope(this);
    m_scope->setObjectName(QStringLiteral("screenScope"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

BlocScreenBase::~BlocScreenBase()
{
    // Closed before the page and its listeners are torn down: a handler
    // still waiting announces nothing into a half-destroyed page.
    m_scope->end();
}

void BlocScreenBase::setPage(QWidget *page)
{
    if (page == m_page)
        return;
    delete m_page;
    m_page = page;
    if (m_page)
        m_layout->addWidget(m_page);
}

bool BlocScreenBase::resendFirstEvent(const void *bloc) const
{
    const auto it = m_firstEvents.constFind(bloc);
    if (it == m_firstEvents.cend())
        return false;
    (*it)();
    return true;
}
