#include "desktop_share_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "plugin_registry.h"
#include "url_launcher.h"
#include "widgets/toast.h"

namespace {

// The app window a share dialog belongs to. Never another share dialog or a
// popup: closing that would take this dialog with it, so shares in a row
// would not be independent.
QWidget *ownerWindow(const QRect &origin)
{
    // Up from the active window to the window nothing owns.
    QWidget *w = QApplication::activeWindow();
    while (w && w->parentWidget())
        w = w->parentWidget()->window();
    if (w && w->windowType() == Qt::Window)
        return w;
    // Nothing active (focus may have gone during the short-link request),
    // or a popup of its own: the app window the sheet is anchored to.
    if (!origin.isValid())
        return nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        if (top->windowType() == Qt::Window && top->isVisible() && top->geometry().contains(origin.center()))
            return top;
    }
    return nullptr;
}

} // namespace

DesktopShareSheet::~DesktopShareSheet()
{
    // Dialogs are top-level and outlive nothing they point into except
    // this plug-in's text; close the one still open.
    if (m_dialog)
        m_dialog->close();
}

QUrl DesktopShareSheet::mailUrl(const QString &subject, const QString &body)
{
    // Encode everything but the unreserved characters, so "&", "=", "#" and
    // "+" in the text cannot end or change a mailto field.
    QByteArray encoded
        = "mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

void DesktopShareSheet::share(const QString &text, const QString &subject, const QRect &origin)
{
    auto *dialog = new QDialog(ownerWindow(origin));
    dialog->setObjectName(QStringLiteral("shareSheetDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(subject.isEmpty() ? QStringLiteral("分享") : subject);

    auto *layout = new QVBoxLayout(dialog);

    auto *textView = new QPlainTextEdit(dialog);
    textView->setObjectName(QStringLiteral("shareText"));
    textView->setReadOnly(true);
    textView->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    textView->setPlainText(text);
    textView->setMinimumSize(360, 140);
    layout->addWidget(textView);

    auto *buttons = new QDialogButtonBox(dialog);
    auto *copyButton = buttons->addButton(QStringLiteral("复制"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    auto *mailButton = buttons->addButton(QStringLiteral("邮件"), QDialogButtonBox::ActionRole);
    mailButton->setObjectName(QStringLiteral("mailButton"));
    auto *closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(buttons);

    connect(copyButton, &QPushButton::clicked, dialog, [dialog, text] {
        QGuiApplication::clipboard()->setText(text);
        Toast::show(dialog, QStringLiteral("已复制到剪贴板"));
    });
    connect(mailButton, &QPushButton::clicked, dialog, [dialog, text, subject] {
        UrlLauncher *launcher = PluginRegistry::instance().find<UrlLauncher>();
        if (!launcher || !launcher->launch(mailUrl(subject, text)))
            Toast::show(dialog, QStringLiteral("无法打开邮件程序"));
    });
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);

    dialog->adjustSize();
    // Sit in the middle of the anchor: the top half of the sharing window.
    if (origin.isValid()) {
        QRect frame(QPoint(0, 0), dialog->size());
        frame.moveCenter(origin.center());
        if (const QScreen *screen = QGuiApplication::screenAt(origin.center())) {
            const QRect avail = screen->availableGeometry();
            frame.moveLeft(
                qBound(avail.left(), frame.left(), qMax(avail.left(), avail.right() - frame.width())));
            frame.moveTop(
                qBound(avail.top(), frame.top(), qMax(avail.top(), avail.bottom() - frame.height())));
        }
        dialog->move(frame.topLeft());
    }
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
