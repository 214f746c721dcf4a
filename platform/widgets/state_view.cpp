#include "state_view.h"

#include "error_label.h"
#include "spinner.h"

StateView::StateView(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("stateView"));
    // Widget order is Face order.
    m_spinner = new Spinner(this);
    addWidget(m_spinner);
    m_loaded = new QWidget(this);
    addWidget(m_loaded);
    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("emptyView"));
    addWidget(m_empty);
    m_error = new ErrorLabel(QString(), this);
    addWidget(m_error);
    // Before the first state: nothing.
    setCurrentIndex(int(Face::Empty));
}

StateView::~StateView() = default;

void StateView::setLoadedView(QWidget *view)
{
    replaceFace(Face::Loaded, m_loaded, view);
}

void StateView::setEmptyView(QWidget *view)
{
    replaceFace(Face::Empty, m_empty, view);
}

void StateView::replaceFace(Face face, QWidget *&slot, QWidget *view)
{
    Q_ASSERT(view);
    if (view == slot)
        return;
    QWidget *old = slot;
    slot = view;
    insertWidget(int(face), view);
    removeWidget(old);
    delete old;
    setCurrentIndex(int(m_face));
    updateGeometry();
}

void StateView::setErrorText(const QString &text)
{
    m_error->setText(text);
}

void StateView::setBandHeight(int px)
{
    m_bandHeight = qMax(0, px);
    applyBand();
}

void StateView::showFace(Face face)
{
    const bool changed = face != m_face;
    m_face = face;
    setCurrentIndex(int(face));
    applyBand();
    updateGeometry();
    if (changed)
        Q_EMIT faceChanged(face);
}

void StateView::applyBand()
{
    if (m_bandHeight > 0 && m_face != Face::Loaded) {
        setFixedHeight(m_bandHeight);
    } else {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QSize StateView::sizeHint() const
{
    if (const QWidget *w = currentWidget())
        return w->sizeHint();
    return QStackedWidget::sizeHint();
}

QSize StateView::minimumSizeHint() const
{
    if (const QWidget *w = currentWidget())
        return w->minimumSizeHint();
    return QStackedWidget::minimumSizeHint();
}
