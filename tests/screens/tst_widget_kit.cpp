// The parts every screen is built from, offscreen: the page bar (with or
// without its back control, its title cut or wrapped, its actions in
// order), the icon buttons it and the headers are made of, and the
// tappable card as a real button: mouse, keys, and what a screen reader
// sees.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include "navigation/navigator.h"
#include "widgets/icon_button.h"
#include "widgets/page_app_bar.h"
#include "widgets/tappable_card.h"
#include "widgets/material_icon.h"

namespace {

// A card whose owner rebinds it, as a list does when it reuses rows.
class ReboundCard : public TappableCard
{
public:
    using TappableCard::resetPress;
    using TappableCard::TappableCard;
};

// The list around a card: notes the keys the card passes on.
class KeyRecorder : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

const QString kLongTitle = QStringLiteral("第一讲 信心的功课：在试炼中仍然仰望那位信实的神，直到天亮");

// What every icon-only control of the app promises.
void verifyIconButton(const QToolButton *button, const QString &tip)
{
    QVERIFY(button);
    QCOMPARE(button->toolTip(), tip);
    QCOMPARE(button->accessibleName(), tip);
    QVERIFY(!button->icon().isNull());
    QVERIFY(button->autoRaise());
    QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(button->focusPolicy(), Qt::TabFocus);
}

} // namespace

class TestWidgetKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void iconButton_data()
    {
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("madeElsewhere");
        QTest::newRow("made, the usual size") << int(iconButtonIconSize) << false;
        QTest::newRow("made, a larger icon") << 25 << false;
        // A subclass that sets itself up loses the focus a click gave it.
        QTest::newRow("a button that was clicked into focus") << 22 << true;
    }
    void iconButton()
    {
        QFETCH(int, iconSize);
        QFETCH(bool, madeElsewhere);
        QWidget parent;
        const QIcon icon = materialIcon(QStringLiteral("share"), Qt::white, iconSize);
        const QString tip = QStringLiteral("分享");
        QToolButton *button = nullptr;
        if (madeElsewhere) {
            button = new QToolButton(&parent);
            button->setFocusPolicy(Qt::StrongFocus);
            setUpIconButton(button, icon, tip, iconSize);
        } else {
            button = makeIconButton(icon, tip, &parent, iconSize);
        }
        QCOMPARE(button->parentWidget(), &parent);
        QCOMPARE(button->iconSize(), QSize(iconSize, iconSize));
        verifyIconButton(button, tip);
    }

    void appBar_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<QStringList>("actions");

        QTest::newRow("a pushed page")
            << QStringLiteral("节目") << true << false << QStringList { "search", "share" };
        QTest::newRow("the first page: no back")
            << QStringLiteral("Lumora") << false << false << QStringList { "search", "share" };
        QTest::newRow("no title, actions only")
            << QString() << true << false << QStringList { "text_fields", "text_fields" };
        QTest::newRow("a long title, cut") << kLongTitle << true << false << QStringList { "share" };
        QTest::newRow("a long title, wrapped") << kLongTitle << true << true << QStringList {};
    }
    void appBar()
    {
        QFETCH(QString, title);
        QFETCH(bool, back);
        QFETCH(bool, wrap);
        QFETCH(QStringList, actions);

        QWidget page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(0, 0, 0, 0);
        auto *bar = new PageAppBar(title, PageAppBar::Options { .back = back, .wrapTitle = wrap }, &page);
        column->addWidget(bar);
        column->addStretch(1);
        QList<QToolButton *> added;
        for (int i = 0; i < actions.size(); ++i) {
            const QString tip = QStringLiteral("动作%1").arg(i);
            added << bar->addIconAction(QStringLiteral("action%1").arg(i), actions[i], tip);
        }
        page.resize(260, 400);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));

        // The navigator moves the focus past a bar it knows by its name.
        QCOMPARE(bar->objectName(), Navigator::topBarName);
        QCOMPARE(bar->findChild<QToolButton *>(QStringLiteral("backButton")), bar->backButton());
        QCOMPARE(bar->backButton() != nullptr, back);
        if (back)
            verifyIconButton(bar->backButton(), PageAppBar::backTip);

        QLabel *label = bar->findChild<QLabel *>(QStringLiteral("appBarTitle"));
        QCOMPARE(label, bar->titleLabel());
        QCOMPARE(bar->title(), title);

        // Back, title, then the actions in the order they were added.
        QLayout *row = bar->layout();
        int last = row->indexOf(label);
        if (back)
            QVERIFY(row->indexOf(bar->backButton()) < last);
        for (int i = 0; i < added.size(); ++i) {
            QCOMPARE(added[i]->objectName(), QStringLiteral("action%1").arg(i));
            verifyIconButton(added[i], QStringLiteral("动作%1").arg(i));
            QVERIFY(row->indexOf(added[i]) > last);
            last = row->indexOf(added[i]);
            QVERIFY(added[i]->geometry().left() >= label->geometry().right());
        }

        const bool longTitle = title == kLongTitle;
        if (wrap) {
            // Read whole: the bar grows with the lines.
            QCOMPARE(label->text(), title);
            QVERIFY2(bar->height() > PageAppBar::barHeight, qPrintable(QString::number(bar->height())));
        } else {
            QCOMPARE(bar->height(), PageAppBar::barHeight);
            // Cut on one line, the whole title still in reach.
            QCOMPARE(label->text() != title, longTitle);
            QCOMPARE(label->toolTip(), longTitle ? Qt::convertFromPlainText(title) : QString());
        }
        QVERIFY(bar->geometry().right() <= page.width());
    }

    void appBarBackLeavesThroughTheNavigator()
    {
        Navigator navigator;
        navigator.resize(320, 480);
        navigator.push(PageRoute { new QWidget, QStringLiteral("/"), PageTransition::None });
        auto *page = new QWidget;
        (new QVBoxLayout(page))->addWidget(new PageAppBar(QStringLiteral("节目"), page));
        navigator.push(PageRoute { page, QStringLiteral("page"), PageTransition::None });
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QCOMPARE(navigator.depth(), 2);
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QTRY_COMPARE(navigator.depth(), 1);
    }

    void cardActivation_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QList<int>>("passedOn");

        const QList<int> none;
        QTest::newRow("click") << "click" << 1 << none;
        QTest::newRow("released outside: taken back") << "release outside" << 0 << none;
        QTest::newRow("right click") << "right click" << 0 << none;
        // Moving on the card with the button still held does not press the
        // card that was rebound to other data.
        QTest::newRow("rebound while pressed") << "rebound while pressed" << 0 << none;
        QTest::newRow("Space") << "space" << 1 << none;
        QTest::newRow("Return") << "return" << 1 << none;
        QTest::newRow("keypad Enter") << "enter" << 1 << none;
        QTest::newRow("arrows go on to the list")
            << "arrows" << 0 << QList<int> { Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left };
        QTest::newRow("paging goes on to the list") << "page down" << 0 << QList<int> { Qt::Key_PageDown };
    }
    void cardActivation()
    {
        QFETCH(QString, how);
        QFETCH(int, taps);
        QFETCH(QList<int>, passedOn);

        KeyRecorder list;
        auto *layout = new QVBoxLayout(&list);
        auto *card = new ReboundCard(&list);
        card->setMinimumSize(200, 60);
        layout->addWidget(card);
        auto *other = new ReboundCard(&list);
        other->setMinimumSize(200, 60);
        layout->addWidget(other);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy tapped(card, &TappableCard::tapped);
        QSignalSpy clicked(card, &QAbstractButton::clicked);

        const QPoint inside(20, 20);
        if (how == "click") {
            QTest::mouseClick(card, Qt::LeftButton, {}, inside);
        } else if (how == "release outside") {
            QTest::mousePress(card, Qt::LeftButton, {}, inside);
            QVERIFY(card->isPressed());
            QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(inside.x(), card->height() + 30));
        } else if (how == "right click") {
            QTest::mouseClick(card, Qt::RightButton, {}, inside);
        } else if (how == "rebound while pressed") {
            QTest::mousePress(card, Qt::LeftButton, {}, inside);
            card->resetPress();
            QVERIFY(!card->isPressed());
            QTest::mouseMove(card, inside + QPoint(10, 5));
            QVERIFY(!card->isPressed());
            QTest::mouseRelease(card, Qt::LeftButton, {}, inside + QPoint(10, 5));
        } else if (how == "space") {
            QTest::keyClick(card, Qt::Key_Space);
        } else if (how == "return") {
            QTest::keyClick(card, Qt::Key_Return);
        } else if (how == "enter") {
            QTest::keyClick(card, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == "arrows") {
            for (const int key : { Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left })
                QTest::keyClick(card, Qt::Key(key));
        } else if (how == "page down") {
            QTest::keyClick(card, Qt::Key_PageDown);
        } else {
            QFAIL(qPrintable(how));
        }

        QCOMPARE(tapped.count(), taps);
        QCOMPARE(clicked.count(), taps);
        QCOMPARE(list.keys, passedOn);
        QVERIFY(!card->isPressed());
        // Nothing moved the focus to the card beside it.
        QVERIFY(list.focusWidget() != other);
    }

    // A screen reader finds a button named as the card, and can press it.
    void cardIsAButtonToAScreenReader()
    {
        TappableCard card;
        card.setAccessibleName(QStringLiteral("创世记"));
        card.resize(200, 60);
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QSignalSpy tapped(&card, &TappableCard::tapped);

        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&card);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Button);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("创世记"));
        QVERIFY(iface->state().focusable);
        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(tapped.count(), 1);
    }

    // The card is laid out and coloured as the plain surface it was: it fills
    // the room its list gives it, and the texts on it keep the window's text
    // colour, not a button's.
    void cardKeepsTheSurfaceLook()
    {
        QWidget list;
        auto *layout = new QVBoxLayout(&list);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *card = new TappableCard(&list);
        auto *label = new QLabel(QStringLiteral("专辑"), card);
        (new QVBoxLayout(card))->addWidget(label);
        layout->addWidget(card);
        list.resize(240, 200);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        QCOMPARE(card->height(), 200);
        QCOMPARE(card->backgroundRole(), list.backgroundRole());
        QCOMPARE(label->foregroundRole(), QPalette::WindowText);
        QCOMPARE(card->cursor().shape(), Qt::PointingHandCursor);
    }
};

QTEST_MAIN(TestWidgetKit)
#include "tst_widget_kit.moc"
