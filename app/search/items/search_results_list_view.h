#pragma once

#include <QList>
#include <QScrollArea>

#include "kesapp_api/search.h"
#include "models/album.h"
#include "models/artist.h"

class QLabel;
class SearchTileStrip;

// The results of one search, as a vertical list: the title "节目" over a
// horizontal strip of programme tiles, then the title "专辑" over a strip
// of album cards, in the answer's order. Both sections stay, with their
// titles, when their list is empty; when both are, "没有找到相关内容" shows
// above them, right under the query. A programme tile opens the programme;
// an album card opens the album.
class SearchResultsListView : public QScrollArea
{
    Q_OBJECT
public:
    static const QString artistTitle;
    static const QString albumTitle;
    static const QString nothingFoundText;
    static constexpr int titleSize = 20;
    static constexpr int titleMargin = 20;
    static constexpr int gap = 20;
    static constexpr int artistTileWidth = 200;
    static constexpr int artistTileHeight = 150;

    explicit SearchResultsListView(QWidget *parent = nullptr);
    ~SearchResultsListView() override;

    void setResult(const kesapp_api::Search &result);
    // The entries as catalogue records, in the answer's order.
    const QList<Artist> &artists() const { return m_artists; }
    const QList<Album> &albums() const { return m_albums; }

    SearchTileStrip *artistSection() const { return m_artistSection; }
    SearchTileStrip *albumSection() const { return m_albumSection; }
    QLabel *nothingFoundLabel() const { return m_nothingFound; }

private:
    QLabel *_buildSectionTitle(const QString &text, QWidget *parent);
    SearchTileStrip *_buildArtistSection(QWidget *parent);
    SearchTileStrip *_buildAlbmSection(QWidget *parent);

    QList<Artist> m_artists;
    QList<Album> m_albums;
    SearchTileStrip *m_artistSection = nullptr;
    SearchTileStrip *m_albumSection = nullptr;
    QLabel *m_nothingFound = nullptr;
};
