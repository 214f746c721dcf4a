/*
 * Draws one toast at a time over a host widget. showMessage stops any running animation, stores
 * the text and style, and starts a group that fades in, pauses for the style's duration, fades
 * out, then calls dismiss. Each animation step writes m_opacity and repaints. The host's event
 * filter keeps the layer the same size as the host and above new children.
 */
#include "toast_layer.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

#include "theme.h"

namespace {
constexpr int kFadeMs = 250;
constexpr qreal kRadius = 10.0;
constexpr int kPaddingX = 16;
constexpr int kPaddingY = 10;
constexpr int kMargin = 32;
} // namespace

ToastLayer::ToastLayer(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("toastLayer"));
    // Mouse events pass through to the widgets underneath the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    hide();
}

ToastLayer::~ToastLayer()
{
    if (m_animation)
        m_animation->stop();
}

// Walks up from w and checks only the direct children of each widget, so the nearest ancestor's
// layer wins. A null w returns nullptr.
ToastLayer *ToastLayer::of(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *layer = p->findChild<ToastLayer *>(QString(), Qt::FindDirectChildrenOnly))
            return layer;
    }
    return nullptr;
}

void ToastLayer::showMessage(const QString &text, const ToastStyle &style)
{
    // Disconnected before stopping, so the old group's finished signal can no longer call dismiss
    // and hide the new message. DeleteWhenStopped makes the stop delete the group, which nulls the
    // QPointer.
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    // Showing empty text acts as dismiss.
    if (text.isEmpty()) {
        dismiss();
        return;
    }
    m_text = text;
    m_style = style;
    // Starts invisible until the fade-in's first value arrives.
    m_opacity = 0.0;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();

    auto *group = new QSequentialAnimationGroup(this);
    auto fade = [this, group](qreal from, qreal to) {
        auto *a = new QVariantAnimation(group);
        a->setDuration(kFadeMs);
        a->setStartValue(from);
        a->setEndValue(to);
        connect(a, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
            m_opacity = v.toReal();
            update();
        });
        return a;
    };
    group->addAnimation(fade(0.0, 1.0));
    // Negative durations become 0. With the default style, the total is 250 + 2300 + 250 = 2800 ms
    // before dismiss runs.
    group->addPause(int(std::max<qint64>(0, style.duration.count())));
    group->addAnimation(fade(1.0, 0.0));
    connect(group, &QAbstractAnimation::finished, this, &ToastLayer::dismiss);
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
    update();
    Q_EMIT messageShown(text);
}

void ToastLayer::dismiss()
{
    if (m_animation) {
        m_animation->disconnect(this);
        m_animation->stop();
    }
    // Read before the text is cleared, so messageHidden fires only when a message was up; a second
    // dismiss emits nothing.
    const bool wasShowing = isShowing();
    m_text.clear();
    m_opacity = 0.0;
    hide();
    if (wasShowing)
        Q_EMIT messageHidden();
}

QFont ToastLayer::messageFont() const
{
    // A custom font brings its own size, and fontSize is ignored.
    if (m_style.font)
        return *m_style.font;
    return Theme::font(m_style.fontSize);
}

QRect ToastLayer::textRect() const
{
    // For a width of 400, the limit is 400 - 64 - 32 = 304 pixels. On a very narrow layer it is
    // clamped to 1.
    const int maxWidth = std::max(1, width() - 2 * kMargin - 2 * kPaddingX);
    const QFontMetrics metrics(messageFont());
    // The very tall rectangle leaves height unbounded, so wrapped lines all count.
    return metrics.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

QRect ToastLayer::messageRect() const
{
    if (m_text.isEmpty())
        return {};
    const QRect text = textRect();
    // For text measuring 200×20, the box is 232×40, centred on the layer.
    QRect box(0, 0, text.width() + 2 * kPaddingX, text.height() + 2 * kPaddingY);
    box.moveCenter(rect().center());
    return box;
}

void ToastLayer::paintEvent(QPaintEvent *)
{
    // Nothing is drawn for an empty or fully faded message.
    if (m_text.isEmpty() || m_opacity <= 0.0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);

    const QRect box = messageRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(box), kRadius, kRadius);
    painter.fillPath(path, m_style.background);

    painter.setFont(messageFont());
    painter.setPen(m_style.textColor);
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(box.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY),
        Qt::AlignCenter | Qt::TextWordWrap, m_text);
}

bool ToastLayer::eventFilter(QObject *watched, QEvent *event)
{
    // Only the host's events matter. A child added while the toast shows is stacked above it, so
    // the layer raises itself again.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded && isVisible())
            raise();
    }
    // Returns the base result, so the host still receives every event.
    return QWidget::eventFilter(watched, event);
}
