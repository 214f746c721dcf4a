#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The placeholder while the first answer is out: ten bars 48 high, 16
// apart, under a sheen that sweeps across them from left to right (light
// grey with a lighter band). The sheen runs only while the view is shown.
class SearchLoadingView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barCount = 10;
    static constexpr int barHeight = 48;
    static constexpr int barSpacing = 16;
    static constexpr std::chrono::milliseconds sweepTime { 1500 };
    static const QColor baseColor;
    static const QColor highlightColor;

    explicit SearchLoadingView(QWidget *parent = nullptr);
    ~SearchLoadingView() override;

    bool isAnimating() const;
    // Where the sweep is, from 0 (band before the left edge) to 1 (past the
    // right edge).
    qreal sweepPosition() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_sweep = nullptr;
};
