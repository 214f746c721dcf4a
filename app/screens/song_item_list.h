#pragma once

#include <QList>

#include <functional>
#include <optional>
#include <variant>

#include "models/album_category.h"
#include "models/artist.h"
#include "models/song.h"
#include "widgets/recycling_row_list.h"
#include "screens/song_item.h"

class SongDownloads;

// The episodes of a programme or an album, one SongItem per episode in list
// order, made only for what is on screen: 10,000 episodes still have about
// a screenful of row widgets. The list keeps the downloads of its rows, so
// a download's progress stays with its episode however the rows are
// reused.
class SongItemList : public RecyclingRowList
{
    Q_OBJECT
public:
    using TapAction = std::function<void(int index)>;

    // A list of a programme's episode rows.
    explicit SongItemList(QWidget *parent = nullptr);
    // A list of rows made with options.
    explicit SongItemList(SongItem::Options rows, QWidget *parent = nullptr);
    ~SongItemList() override;

    // The episodes and what they are listed under (see SongItem::bind): a
    // programme, or an album's category (absent when the album was opened
    // without one). The list scrolls back to the top.
    void setSongs(QList<Song> songs, Artist artist);
    void setSongs(QList<Song> songs, std::optional<AlbumCategory> albumCategory);
    // Run with the row's index when a row is tapped.
    void setOnTap(TapAction onTap) { m_onTap = std::move(onTap); }

    const QList<Song> &songs() const { return m_songs; }
    // The row showing index, or nullptr when it is off screen.
    SongItem *rowAt(int index) const;
    SongDownloads *downloads() const { return m_downloads; }

protected:
    QWidget *createRow(QWidget *parent) override;
    void bindRow(QWidget *row, int index) override;
    QList<QWidget *> focusChainOf(QWidget *row) const override;

private:
    const SongItem::Options m_rowOptions;
    QList<Song> m_songs;
    std::variant<Artist, std::optional<AlbumCategory>> m_listedUnder;
    TapAction m_onTap;
    SongDownloads *m_downloads = nullptr;
};
