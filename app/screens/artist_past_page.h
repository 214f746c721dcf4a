#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "models/album_category.h"
#include "models/artist.h"
#include "models/artist_past.h"

class QListView;
class QStackedWidget;
class QTabBar;
class StateView;

// A programme's archive: a bar with the programme's name and the record,
// then one tab per archive entry (the tabs share the width) and under it
// the entry's albums as cards. A tapped album opens with the one album
// category the archive came with. While loading a spinner; an empty load
// shows nothing, a failed one offers a retry.
class ArtistPastPage : public QWidget
{
    Q_OBJECT
public:
    explicit ArtistPastPage(Artist artist, QWidget *parent = nullptr);
    ~ArtistPastPage() override;

    const Artist &artist() const { return m_artist; }
    const QList<ArtistPast> &artistPasts() const { return m_pasts; }
    const std::optional<AlbumCategory> &albumCategory() const { return m_category; }

    StateView *states() const { return m_states; }
    QTabBar *tabBar() const { return m_tabs; }
    // The album list of one tab; nullptr out of range.
    QListView *albumList(int tab) const;

    // Opens the album at row of the entry of tab, on top of this page.
    void openAlbum(int tab, int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTopBar();
    void showPasts(const QList<ArtistPast> &pasts, std::optional<AlbumCategory> category);
    QListView *buildAlbumList(const ArtistPast &past, int tab);

    const Artist m_artist;
    QList<ArtistPast> m_pasts;
    std::optional<AlbumCategory> m_category;

    StateView *m_states = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_views = nullptr;
    QList<QListView *> m_lists;
};
