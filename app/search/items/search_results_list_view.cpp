/*
 * Shows one search answer in a vertical scroll column: an empty-result label, then a heading and a
 * horizontal strip for programmes and another for albums. setResult turns the answer into
 * catalogue records and stores them, then sets each strip's count. The strips call the bind
 * lambdas with an index into those stored lists, so the lists are always filled before the counts
 * change.
 */
#include "search_results_list_view.h"

#include <QDebug>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>

#include "screens/artist_item.h"
#include "search/items/search_album_card.h"
#include "search/items/search_tile_strip.h"
#include "widgets/theme.h"

const QString SearchResultsListView::artistTitle = QStringLiteral("节目");
const QString SearchResultsListView::albumTitle = QStringLiteral("专辑");
const QString SearchResultsListView::nothingFoundText = QStringLiteral("没有找到相关内容");

SearchResultsListView::SearchResultsListView(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("searchResults"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a resizable widget the column follows the viewport's width; with the horizontal bar
    // off, only vertical scrolling is left.
    setWidgetResizable(true);
    viewport()->setBackgroundRole(QPalette::Window);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("searchResultsContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_nothingFound = new QLabel(nothingFoundText, content);
    m_nothingFound->setObjectName(QStringLiteral("searchNothingFound"));
    m_nothingFound->setTextFormat(Qt::PlainText);
    m_nothingFound->setAlignment(Qt::AlignCenter);
    m_nothingFound->setWordWrap(true);
    m_nothingFound->setFont(Theme::font(16));
    // There is no bottom margin here because the programme heading below brings its own 20-pixel
    // top margin.
    m_nothingFound->setContentsMargins(titleMargin, titleMargin, titleMargin, 0);
    Theme::setSecondaryText(m_nothingFound, Theme::current().onBackground);
    m_nothingFound->hide();
    column->addWidget(m_nothingFound);
    QLabel *artistHeading = _buildSectionTitle(artistTitle, content);
    artistHeading->setObjectName(QStringLiteral("artistSectionTitle"));
    column->addWidget(artistHeading);
    column->addSpacing(gap);
    m_artistSection = _buildArtistSection(content);
    column->addWidget(m_artistSection);
    column->addSpacing(gap);
    QLabel *albumHeading = _buildSectionTitle(albumTitle, content);
    albumHeading->setObjectName(QStringLiteral("albumSectionTitle"));
    column->addWidget(albumHeading);
    column->addSpacing(gap);
    m_albumSection = _buildAlbmSection(content);
    column->addWidget(m_albumSection);
    // The stretch keeps the sections at the top when the content is shorter than the viewport.
    column->addStretch(1);
    setWidget(content);
}

SearchResultsListView::~SearchResultsListView() = default;

void SearchResultsListView::setResult(const kesapp_api::Search &result)
{
    // The lists are rebuilt before setCount below, because binding reads m_artists and m_albums by
    // index and needs every counted index to exist.
    m_artists.clear();
    m_artists.reserve(result.artists.size());
    for (const kesapp_api::Artist &artist : result.artists)
        m_artists.append(Artist::fromApiModel(artist));
    m_albums.clear();
    m_albums.reserve(result.albums.size());
    for (const kesapp_api::Album &album : result.albums)
        m_albums.append(Album::fromApiModel(album));

    qDebug().nospace().noquote() << "artists.length: " << m_artists.size();
    qDebug().nospace().noquote() << "albums.length: " << m_albums.size();
    // Each new answer starts at the top of the column.
    verticalScrollBar()->setValue(0);
    m_artistSection->setCount(int(m_artists.size()));
    m_albumSection->setCount(int(m_albums.size()));
    // The label shows only when both lists are empty; for example, 0 programmes and 3 albums keeps
    // it hidden.
    m_nothingFound->setVisible(m_artists.isEmpty() && m_albums.isEmpty());
}

QLabel *SearchResultsListView::_buildSectionTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QFont font = Theme::font(titleSize);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    title->setContentsMargins(titleMargin, titleMargin, titleMargin, titleMargin);
    return title;
}

SearchTileStrip *SearchResultsListView::_buildArtistSection(QWidget *parent)
{
    // The factory makes a tile holding an empty Artist; the bind callback then fills it from
    // m_artists at the given index.
    auto *strip = new SearchTileStrip(
        QSize(artistTileWidth, artistTileHeight),
        [](QWidget *tileParent) -> QWidget * { return new ArtistItem(Artist {}, tileParent); },
        [this](QWidget *tile, int index) {
            qDebug().nospace().noquote() << "index: " << index;
            static_cast<ArtistItem *>(tile)->bind(m_artists.at(index));
        },
        parent);
    strip->setObjectName(QStringLiteral("artistSection"));
    strip->setAccessibleName(artistTitle);
    return strip;
}

SearchTileStrip *SearchResultsListView::_buildAlbmSection(QWidget *parent)
{
    // Album cards are made unbound and get their album from m_albums through the bind callback.
    auto *strip = new SearchTileStrip(
        QSize(SearchAlbumCard::side, SearchAlbumCard::side),
        [](QWidget *tileParent) -> QWidget * { return new SearchAlbumCard(tileParent); },
        [this](QWidget *tile, int index) { static_cast<SearchAlbumCard *>(tile)->bind(m_albums.at(index)); },
        parent);
    strip->setObjectName(QStringLiteral("albumSection"));
    strip->setAccessibleName(albumTitle);
    return strip;
}
