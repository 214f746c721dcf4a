#pragma once

#include <QWidget>

class ArtistGrid;
class StateView;

// The programmes of one category: a spinner while they load, then the
// programme grid. An empty list shows an empty grid; a failure shows the
// failure words and a retry button.
//
// Renders the ArtistBloc of the enclosing screen (ArtistListScreen).
class ArtistListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ArtistListPage(QWidget *parent = nullptr);
    ~ArtistListPage() override;

    StateView *states() const { return m_states; }
    ArtistGrid *grid() const { return m_grid; }

private:
    StateView *m_states = nullptr;
    ArtistGrid *m_grid = nullptr;
};
