#pragma once

#include <QString>
#include <QWidget>

class BibleBookGrid;
class StateView;

// The books of the screen's processor: a spinner while they load, then a
// grid of book tiles ("Something went wrong" in red when they cannot be
// loaded). The columns follow the window's width.
class BibleBookPage : public QWidget
{
    Q_OBJECT
public:
    static const QString errorText;

    explicit BibleBookPage(QWidget *parent = nullptr);
    ~BibleBookPage() override;

    StateView *states() const { return m_states; }
    BibleBookGrid *grid() const { return m_grid; }

private:
    StateView *m_states = nullptr;
    BibleBookGrid *m_grid = nullptr;
};
