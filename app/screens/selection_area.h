#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QLabel;
class QWidget;

// Makes the text of every label inside a widget selectable with the mouse,
// with the usual Copy / Select All menu, also labels that appear later (rows
// a list makes as it scrolls). A selectable label takes mouse presses for
// itself, so a click on one that selects nothing is handed on as a tap to
// the widget under it: a row stays tappable on its title.
class SelectionArea : public QObject
{
    Q_OBJECT
public:
    // Watches area and everything in it; ends with area.
    explicit SelectionArea(QWidget *area);
    ~SelectionArea() override;

    QWidget *area() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool inArea(const QWidget *w) const;
    void makeSelectable(QLabel *label) const;
    // Press and release on what lies under the label, once the label has
    // had its release.
    void forwardTap(QLabel *label, QPoint labelPos);

    QPointer<QWidget> m_area;
    QPointer<QLabel> m_pressed;
    QPoint m_pressGlobal;
};
