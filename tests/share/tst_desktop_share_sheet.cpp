// The desktop share sheet offscreen: the dialog shows subject and text,
// copies the text to the clipboard and hands it to the mail program
// through the registered URL launcher (a recording fake here).
#include <QtTest>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QUrlQuery>

#include "plugin_registry.h"
#include "qt/share/desktop_share_sheet.h"
#include "url_launcher.h"
#include "widgets/toast_layer.h"

namespace {

class FakeUrlLauncher : public UrlLauncher
{
    Q_OBJECT
public:
    QList<QUrl> launched;
    bool result = true;
    bool canLaunch(const QUrl &) const override { return true; }
    bool launch(const QUrl &url) override
    {
        launched.append(url);
        return result;
    }
};

} // namespace

// Drives a real DesktopShareSheet offscreen; each test builds its own sheet, and the launcher fake
// is swapped in before each test.
class TestDesktopShareSheet : public QObject
{
    Q_OBJECT
    FakeUrlLauncher *m_launcher = nullptr;
    // The text mixes non-ASCII, URL-reserved characters (&, =, %, #, +), newlines, a blank line
    // and a link with its own query, so the mailto round trip in mails must encode and decode
    // every kind exactly.
    const QString subject = QStringLiteral("邀请您使用 Lumora APP");
    const QString text
        = QStringLiteral("主日 信息 & 祷告 = 100% #1 +\n第二行\n\nhttps://s.localhost/aB?x=1&y=2");

    // Shares text under subj with an 800x300 origin and returns the sheet's current dialog after
    // waiting for it to be exposed. It returns null if no dialog opened, which callers catch with
    // QVERIFY.
    QDialog *open(DesktopShareSheet &sheet, const QString &subj)
    {
        sheet.share(text, subj, QRect(0, 0, 800, 300));
        QDialog *dialog = sheet.currentDialog();
        if (dialog) [[maybe_unused]]
            bool shown = QTest::qWaitForWindowExposed(dialog);
        return dialog;
    }

private Q_SLOTS:
    // A fresh fake is registered under "UrlLauncherPlugin" before every test, so launched starts
    // empty and result starts true. The registry takes ownership, and m_launcher is only a
    // borrowed pointer to it.
    void init()
    {
        auto launcher = std::make_unique<FakeUrlLauncher>();
        m_launcher = launcher.get();
        PluginRegistry::instance().registerPlugin(QStringLiteral("UrlLauncherPlugin"), std::move(launcher));
    }

    void showsSubjectAndText()
    {
        DesktopShareSheet sheet;
        QDialog *dialog = open(sheet, subject);
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), subject);
        auto *view = dialog->findChild<QPlainTextEdit *>(QStringLiteral("shareText"));
        QVERIFY(view);
        QCOMPARE(view->toPlainText(), text);
        QVERIFY(view->isReadOnly());
        QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByMouse);

        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!sheet.currentDialog()); // closed and deleted
    }

    void copies()
    {
        // The clipboard is emptied first, so the compare below can only pass if the copy button
        // put the text there.
        QGuiApplication::clipboard()->clear();
        DesktopShareSheet sheet;
        QDialog *dialog = open(sheet, subject);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("copyButton")), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        const ToastLayer *toast = dialog->findChild<ToastLayer *>();
        QVERIFY(toast);
        QCOMPARE(toast->currentText(), QStringLiteral("已复制到剪贴板"));
        dialog->close();
    }

    // Rows cover the app subject, an empty subject, and a subject that would split or end a mailto
    // query if left unencoded; "&body=b" would forge a second body item.
    void mails_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::newRow("app share") << subject;
        QTest::newRow("no subject") << QString();
        QTest::newRow("reserved characters") << QStringLiteral("a&body=b?c#d+e%f");
    }
    void mails()
    {
        QFETCH(QString, subject);
        DesktopShareSheet sheet;
        QDialog *dialog = open(sheet, subject);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("mailButton")), Qt::LeftButton);
        // Each press launches once. The query must hold exactly two items, subject and body, so a
        // stray & or = in either would show up as an extra item or a wrong value.
        QCOMPARE(m_launcher->launched.size(), 1);
        const QUrl url = m_launcher->launched[0];
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        const QUrlQuery query(url);
        QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
        QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
        dialog->close();
    }

    // Each share is its own dialog under the app window: closing one, even
    // while it was the active window when the next share opened, leaves
    // the next one open.
    void sharesInARowAreIndependent()
    {
        // The app window is made active before sharing, and both dialogs are expected to be its
        // children rather than children of each other.
        QWidget window;
        window.resize(800, 600);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        DesktopShareSheet sheet;
        QPointer<QDialog> first = open(sheet, subject);
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowActive(first));
        QPointer<QDialog> second = open(sheet, QStringLiteral("第二个"));
        QVERIFY(second);
        QVERIFY(second != first);
        QCOMPARE(first->parentWidget(), &window);
        QCOMPARE(second->parentWidget(), &window);

        // The first dialog was the active window when the second opened; closing it must delete
        // only it, and currentDialog then points to the second.
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
        QTRY_VERIFY(!first);
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(sheet.currentDialog(), second.data());
        second->close();
        QTRY_VERIFY(!second);
    }

    void mailRefused()
    {
        // The launch now reports failure, so the sheet must show its toast and keep the dialog
        // open.
        m_launcher->result = false;
        DesktopShareSheet sheet;
        QDialog *dialog = open(sheet, subject);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("mailButton")), Qt::LeftButton);
        const ToastLayer *toast = dialog->findChild<ToastLayer *>();
        QVERIFY(toast);
        QCOMPARE(toast->currentText(), QStringLiteral("无法打开邮件程序"));
        QVERIFY(dialog->isVisible());
        dialog->close();
    }
};

QTEST_MAIN(TestDesktopShareSheet)
#include "tst_desktop_share_sheet.moc"
