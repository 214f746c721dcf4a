/*
 * Shows one line of text in a bar pinned to the bottom edge of the host widget, and takes it down
 * when a single-shot timer fires. showMessage first takes down any running message, then sets the
 * text, places and raises the bar, and arms the timer. The timer runs through hideMessage, which
 * emits messageHidden only when the bar was actually up. A resize of the host re-places the bar
 * through the event filter.
 */
#include "message_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "widgets/theme.h"

namespace {

constexpr int kTextSize = 14;
constexpr int kPadding = 16;

} // namespace

MessageBar::MessageBar(QWidget *host)
    : QFrame(host)
    , m_host(host)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    // A light bar on the dark theme, dark text on it, so it stands out
    // from the page.
    const ColorScheme &scheme = Theme::current();
    QColor veil = scheme.onSurface;
    veil.setAlphaF(0.8);
    const qreal a = veil.alphaF();
    // Blends onSurface at alpha 0.8 over surface by hand so the fill is opaque; e.g. channels 1.0
    // and 0.0 give 0.8 * 1.0 + 0.2 * 0.0 = 0.8.
    const QColor fill = QColor::fromRgbF(veil.redF() * a + scheme.surface.redF() * (1 - a),
        veil.greenF() * a + scheme.surface.greenF() * (1 - a),
        veil.blueF() * a + scheme.surface.blueF() * (1 - a));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, fill);
    palette.setColor(QPalette::WindowText, scheme.surface);
    setPalette(palette);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("messageText"));
    m_label->setFont(Theme::font(kTextSize));
    m_label->setTextFormat(Qt::PlainText);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(kPadding, 0, kPadding, 0);
    layout->addWidget(m_label, 1, Qt::AlignVCenter);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &MessageBar::hideMessage);

    hide();
    if (m_host)
        m_host->installEventFilter(this);
}

MessageBar::~MessageBar() = default;

void MessageBar::showMessage(const QString &text, std::chrono::milliseconds duration)
{
    hideMessage();
    m_label->setText(text);
    setAccessibleName(text);
    place();
    show();
    // Raising keeps the bar above the host's other children, including ones added after it.
    raise();
    m_timer->start(duration);
    Q_EMIT messageShown(text);
}

void MessageBar::hideMessage()
{
    m_timer->stop();
    if (!isShowing())
        return;
    hide();
    Q_EMIT messageHidden();
}

bool MessageBar::isShowing() const
{
    // Shown by us, even while the page itself is covered.
    return !isHidden();
}

QString MessageBar::text() const
{
    return isShowing() ? m_label->text() : QString();
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void MessageBar::place()
{
    // m_host is a QPointer, so a host that has already been destroyed reads as null here.
    if (!m_host)
        return;
    setGeometry(0, m_host->height() - barHeight, m_host->width(), barHeight);
}
