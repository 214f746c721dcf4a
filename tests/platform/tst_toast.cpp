/*
 * Exercises the toast widget through Toast::show and the per-window ToastLayer that ToastLayer::of
 * returns. Each test gets a fresh 500x400 window with a label nested inside a child page, so the
 * layer must be found from a widget two levels below the window. The tests cover where the layer
 * sits and how it is drawn, the fade-in and the hide after the style's duration, the default
 * style, how one toast replaces another, stacking above widgets added later, and input that shows
 * nothing.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "widgets/toast.h"
#include "widgets/toast_layer.h"

using namespace std::chrono_literals;

// Toasts show over the window, centred, and go away on their own.
class TestToast : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Anchor two levels below the window, so tests can check that the layer attaches to the window
    // and not to the anchor's own parent.
    QLabel *m_deep = nullptr;

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(500, 400);
        auto *page = new QWidget(m_window.get());
        auto *layout = new QVBoxLayout(page);
        m_deep = new QLabel("inside a page", page);
        layout->addWidget(m_deep);
        m_window->show();
        // Geometry checks and the window grab need the window to be exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Destroying the window takes its layer with it, so each test starts without one.
    void cleanup() { m_window.reset(); }

    void showsCentredAndHidesAfterItsDuration()
    {
        ToastStyle style;
        style.duration = 200ms;
        // Text with a line break, to check that multi-line text is kept exactly as given.
        Toast::show(m_deep, QStringLiteral("已复制\nCopied"), style);

        ToastLayer *layer = ToastLayer::of(m_deep);
        QVERIFY(layer);
        QCOMPARE(layer->parentWidget(), m_window.get());
        QVERIFY(layer->isVisible());
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The layer covers the whole window, so the message box centred in the layer is also
        // centred in the window.
        QCOMPARE(layer->geometry(), m_window->rect());
        QCOMPARE(layer->currentText(), QStringLiteral("已复制\nCopied"));
        QCOMPARE(layer->messageRect().center(), layer->rect().center());

        QTRY_COMPARE(layer->messageOpacity(), 1.0); // faded in
        QSignalSpy hidden(layer, &ToastLayer::messageHidden);
        // The 200 ms duration ends well inside QTRY's default wait.
        QTRY_COMPARE(hidden.count(), 1);
        QVERIFY(!layer->isShowing());
        QVERIFY(!layer->isVisible());
    }

    void defaultStyle()
    {
        const ToastStyle style;
        QCOMPARE(style.duration, 2300ms);
        QCOMPARE(style.background, QColor(0, 0, 0, 222));
        QCOMPARE(style.textColor, QColor(Qt::white));
        QCOMPARE(style.fontSize, 15);
    }

    void drawsTheBoxInTheCallersColours()
    {
        ToastStyle style;
        style.duration = 10s;
        style.background = QColor(0, 200, 0);
        Toast::show(m_deep, QStringLiteral("green"), style);
        ToastLayer *layer = ToastLayer::of(m_deep);
        QTRY_COMPARE(layer->messageOpacity(), 1.0);

        // The grab renders the window's children, the layer included.
        const QImage shot = m_window->grab().toImage();
        const QRect box = layer->messageRect();
        // Inside the box, clear of the text and the rounded corners.
        const QColor inside = shot.pixelColor(box.left() + 4, box.center().y());
        QCOMPARE(inside, QColor(0, 200, 0));
        // Four pixels left of the box lies outside it, on the window's own background.
        const QColor outside = shot.pixelColor(box.left() - 4, box.center().y());
        QVERIFY(outside != QColor(0, 200, 0));
    }

    void aNewToastReplacesTheCurrentOne()
    {
        ToastStyle longStyle;
        longStyle.duration = 10s;
        Toast::show(m_deep, "first", longStyle);
        ToastLayer *layer = ToastLayer::of(m_deep);
        ToastStyle shortStyle;
        shortStyle.duration = 100ms;
        // Shown on the window itself rather than the label; both resolve to the same layer.
        Toast::show(m_window.get(), "second", shortStyle);
        QCOMPARE(ToastLayer::of(m_window.get()), layer); // one layer per window
        QCOMPARE(layer->currentText(), QStringLiteral("second"));
        // The first toast's long duration no longer applies.
        QTRY_VERIFY(!layer->isShowing());
    }

    void staysOnTopOfWidgetsAddedLater()
    {
        ToastStyle style;
        style.duration = 10s;
        Toast::show(m_deep, "on top", style);
        ToastLayer *layer = ToastLayer::of(m_deep);
        auto *later = new QLabel("added later", m_window.get());
        later->setGeometry(m_window->rect());
        later->show();
        // The layer is transparent for mouse events, so childAt passes over it.
        QCOMPARE(m_window->childAt(layer->messageRect().center()) == layer, false); // never takes the mouse
        QCOMPARE(m_window->children().last(), layer);
    }

    void emptyTextOrNoWidgetShowsNothing()
    {
        // A null widget must be ignored without crashing.
        Toast::show(nullptr, "nowhere");
        Toast::show(m_deep, QString());
        ToastLayer *layer = ToastLayer::of(m_deep);
        // The layer exists for the anchor even though neither call put anything on it.
        QVERIFY(layer);
        QVERIFY(!layer->isShowing());
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
