/*
 * Paints ten stacked grey bars under a lighter band that a looping QVariantAnimation carries from
 * 0 to 1 every 1.5 seconds; each animation step triggers a repaint. showEvent starts the loop and
 * hideEvent stops it, so the sweep runs only while the view is visible.
 */
#include "search_loading_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

const QColor SearchLoadingView::baseColor = QColor(0xe0, 0xe0, 0xe0);
const QColor SearchLoadingView::highlightColor = QColor(0xf5, 0xf5, 0xf5);

SearchLoadingView::SearchLoadingView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("searchLoading"));
    setAccessibleName(QStringLiteral("Loading"));
    m_sweep = new QVariantAnimation(this);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(int(sweepTime.count()));
    // -1 loops until hideEvent stops the animation.
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

SearchLoadingView::~SearchLoadingView() = default;

bool SearchLoadingView::isAnimating() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

qreal SearchLoadingView::sweepPosition() const
{
    return m_sweep->currentValue().toReal();
}

QSize SearchLoadingView::sizeHint() const
{
    // The height is 10 * 48 + 9 * 16 = 624.
    return QSize(320, barCount * barHeight + (barCount - 1) * barSpacing);
}

void SearchLoadingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAnimating())
        m_sweep->start();
}

void SearchLoadingView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Nothing to draw while covered or replaced: no timer keeps running.
    m_sweep->stop();
}

void SearchLoadingView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The band is as wide as a third of the view and travels from wholly
    // before the left edge to wholly past the right one.
    const qreal band = qMax<qreal>(1.0, width() / 3.0);
    // E.g. width 300 gives a band of 100, and the centre moves from -100 at 0 to 400 at 1.
    // PadSpread paints everything outside centre ± band in the base colour.
    const qreal centre = -band + sweepPosition() * (width() + 2 * band);
    QLinearGradient sheen(centre - band, 0, centre + band, 0);
    sheen.setColorAt(0.0, baseColor);
    sheen.setColorAt(0.5, highlightColor);
    sheen.setColorAt(1.0, baseColor);
    sheen.setSpread(QGradient::PadSpread);
    for (int i = 0; i < barCount; ++i) {
        const int top = i * (barHeight + barSpacing);
        // Bars that would start below the widget's height are not drawn. All bars share one brush,
        // so the sheen crosses them together.
        if (top >= height())
            break;
        painter.fillRect(QRect(0, top, width(), barHeight), sheen);
    }
}
