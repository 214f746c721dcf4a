#pragma once

#include <QPointer>
#include <QWidget>

class AlbumCategoryGrid;
class QScrollArea;
class StateView;

// The album categories of the screen's processor: a spinner while they
// load, then a grid of category tiles with as many columns as the window
// has room for at 160 logical pixels each ("Something went wrong" in red
// when they cannot be loaded). The columns follow the window's width.
class AlbumCategoryPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 160;
    static const QString errorText;

    explicit AlbumCategoryPage(QWidget *parent = nullptr);
    ~AlbumCategoryPage() override;

    StateView *states() const { return m_states; }
    AlbumCategoryGrid *grid() const { return m_grid; }

    // The window width divided by 160, truncated; a window narrower than
    // one column still gets one, so its categories stay reachable.
    static int columnsForWidth(int windowWidth);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The window decides the columns, not the page's own width.
    void followWindow();
    void updateColumns();

    StateView *m_states = nullptr;
    QScrollArea *m_scroll = nullptr;
    AlbumCategoryGrid *m_grid = nullptr;
    QPointer<QWidget> m_window;
};
