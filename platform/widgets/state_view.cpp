/*
 * Stacks four faces in a QStackedWidget at the indices of Face, so showFace picks a page by
 * converting the enum. replaceFace swaps a page's own widget in at the same index and deletes the
 * old one, keeping that order. The retry button's visibility and action come from retryAction,
 * resolved each time it is asked. The page's own callback comes first; otherwise it walks up the
 * parents to a BlocScreenBase that provided the followed processor. applyBand fixes the height of
 * every face but the loaded one when a band is set, and releases it otherwise.
 */
#include "state_view.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "bloc_screen_base.h"
#include "error_label.h"
#include "spinner.h"

const QString StateView::defaultErrorText = QStringLiteral("加载失败");
const QString StateView::retryText = QStringLiteral("重试");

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
    m_errorFace = new QWidget(this);
    m_errorFace->setObjectName(QStringLiteral("errorFace"));
    m_error = new ErrorLabel(defaultErrorText, m_errorFace);
    m_retry = new QPushButton(retryText, m_errorFace);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_retry->setCursor(Qt::PointingHandCursor);
    m_retry->setMinimumWidth(96);
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, &StateView::retry);
    auto *errorLayout = new QVBoxLayout(m_errorFace);
    errorLayout->setContentsMargins(24, 16, 24, 16);
    errorLayout->setSpacing(12);
    errorLayout->addStretch(1);
    errorLayout->addWidget(m_error);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    addWidget(m_errorFace);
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
    // Passing the widget already in place returns at once instead of deleting it.
    if (view == slot)
        return;
    QWidget *old = slot;
    slot = view;
    // Inserting at the face's index pushes the old widget one place down, so removing it restores
    // the order; replacing Loaded briefly gives five pages, the old one at 2.
    insertWidget(int(face), view);
    removeWidget(old);
    delete old;
    // Insertion can shift the current index, so the face on show is selected again.
    setCurrentIndex(int(m_face));
    updateGeometry();
}

void StateView::setErrorText(const QString &text)
{
    m_error->setText(text);
}

void StateView::setRetry(std::function<void()> retry)
{
    m_ownRetry = std::move(retry);
    // The button shows only on the error face, and only when there is something to run.
    m_retry->setVisible(m_face == Face::Error && bool(retryAction()));
}

std::function<void()> StateView::retryAction() const
{
    // A retry set by the page wins over the processor found through the parents.
    if (m_ownRetry)
        return m_ownRetry;
    if (!m_followed)
        return {};
    // The processor may come from an enclosing screen, not the nearest.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *screen = qobject_cast<BlocScreenBase *>(w); screen && screen->providedBloc(m_followed)) {
            // The screen is held through a QPointer, so the returned action does nothing if that
            // screen is destroyed before it runs.
            return [screen = QPointer<BlocScreenBase>(screen), bloc = m_followed] {
                if (screen)
                    screen->resendFirstEvent(bloc);
            };
        }
    }
    return {};
}

void StateView::retry()
{
    if (const std::function<void()> action = retryAction())
        action();
}

void StateView::setBandHeight(int px)
{
    m_bandHeight = qMax(0, px);
    applyBand();
}

void StateView::showFace(Face face)
{
    // Everything but the signal runs even when the face is unchanged, so showing Error again
    // checks the retry button again.
    const bool changed = face != m_face;
    m_face = face;
    if (face == Face::Error)
        m_retry->setVisible(bool(retryAction()));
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
        // Resetting both limits also undoes a fixed height that an earlier band set.
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

QSize StateView::sizeHint() const
{
    // The current page decides the size hint, so a small face is not stretched to the largest one.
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
