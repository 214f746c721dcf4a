#pragma once

#include <QPointer>
#include <QSequentialAnimationGroup>
#include <QRect>
#include <QWidget>

#include "platform_export.h"
#include "toast.h"

// A transparent layer over its host widget that draws the current toast:
// a rounded box (radius 10) with centred text, faded in and out over 250 ms.
// It never takes mouse input.
class LUMORA_PLATFORM_EXPORT ToastLayer : public QWidget
{
    Q_OBJECT
public:
    explicit ToastLayer(QWidget *host);
    ~ToastLayer() override;

    void showMessage(const QString &text, const ToastStyle &style = {});
    void dismiss();

    bool isShowing() const { return !m_text.isEmpty(); }
    QString currentText() const { return m_text; }
    const ToastStyle &currentStyle() const { return m_style; }
    qreal messageOpacity() const { return m_opacity; }
    // Where the box is drawn, in the layer's coordinates.
    QRect messageRect() const;

    // The layer closest to w: one installed on w or on an ancestor.
    static ToastLayer *of(const QWidget *w);

Q_SIGNALS:
    void messageShown(const QString &text);
    void messageHidden();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QFont messageFont() const;
    QRect textRect() const;

    QString m_text;
    ToastStyle m_style;
    qreal m_opacity = 0.0;
    QPointer<QSequentialAnimationGroup> m_animation;
};
