#pragma once

#include <QString>
#include <QWidget>

#include "platform_export.h"

class QHBoxLayout;
class QLabel;
class QToolButton;

// The top bar of a page: the back control (through the back guard) unless
// the page is the first one, the title, and the actions, right-aligned in
// the order they are added. The title is one line cut with "…" when it
// does not fit, or, for long titles that must be read whole, wrapped over
// as many lines as it needs (the bar grows).
class LUMORA_PLATFORM_EXPORT PageAppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static const QString backTip;

    struct Options
    {
        bool back = true;
        bool wrapTitle = false;
    };

    explicit PageAppBar(const QString &title, QWidget *parent = nullptr);
    PageAppBar(const QString &title, Options options, QWidget *parent = nullptr);
    ~PageAppBar() override;

    // Named "appBarTitle"; an elided title's label is an ElidedLabel.
    QLabel *titleLabel() const { return m_title; }
    QString title() const { return m_titleText; }
    // Named "backButton"; nullptr on a bar without one.
    QToolButton *backButton() const { return m_back; }

    // Takes w into the bar, after the actions added before it.
    void addTrailing(QWidget *w);
    // An icon action in the bar's colours, added as addTrailing does.
    QToolButton *addIconAction(const QString &objectName, const QString &iconName, const QString &tip);

private:
    void goBack();

    QString m_titleText;
    QLabel *m_title = nullptr;
    QToolButton *m_back = nullptr;
    QHBoxLayout *m_row = nullptr;
};
