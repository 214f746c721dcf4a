#pragma once

#include <QString>
#include <QWidget>

class ElidedLabel;
class QHBoxLayout;

// The top bar of a pushed page: the back control (through the back guard),
// the title (cut with "…" when it does not fit) and the actions,
// right-aligned in the order they are added.
class PageAppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int barHeight = 56;
    static const QString backTip;

    explicit PageAppBar(const QString &title, QWidget *parent = nullptr);
    ~PageAppBar() override;

    ElidedLabel *titleLabel() const { return m_title; }
    QString title() const;
    // Takes w into the bar, after the actions added before it.
    void addTrailing(QWidget *w);

private:
    void goBack();

    ElidedLabel *m_title = nullptr;
    QHBoxLayout *m_row = nullptr;
};
