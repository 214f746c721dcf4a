#pragma once

#include <QWidget>

#include <memory>

#include "models/album_category.h"

class AlbumCardList;
class AlbumCategoryHeader;
class AppBarRecord;
class ErrorLabel;
class FloatingRecordRoom;
class QVBoxLayout;
class StateView;

// The albums of one album category under a collapsing header that shows
// the category's picture. Below the header the list part follows the
// screen's processor: a spinner in a band 300 high while loading, then one
// card per album ("No albums" when there is none); nothing for a failure.
// A tap on an album opens it. The small record floats over the list's
// bottom right corner; while it shows, the list keeps room for it below
// the last card (FloatingRecordRoom), so that card can scroll out from
// under it.
//
// The header sits over the blank room the list keeps above its first card,
// so the header shrinks exactly as the cards move up, down to its bar.
class AlbumCategoryDetailSliverPage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int bandHeight = 300;
    static constexpr int recordMargin = 16;
    static const QString noAlbumsText;

    explicit AlbumCategoryDetailSliverPage(AlbumCategory albumCategory, QWidget *parent = nullptr);
    ~AlbumCategoryDetailSliverPage() override;

    const AlbumCategory &albumCategory() const { return m_albumCategory; }
    AlbumCategoryHeader *header() const { return m_header; }
    AlbumCardList *albumList() const { return m_list; }
    StateView *states() const { return m_states; }
    AppBarRecord *record() const { return m_record; }

    // Opens the album at index of the list with this page's category.
    void openAlbum(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Loaded: the list fills the page under the header; any other face
    // stands in its band below the expanded header.
    void updateFaceLayout();
    void placeOverlays();
    void followRecord();

    AlbumCategory m_albumCategory;
    QVBoxLayout *m_layout = nullptr;
    StateView *m_states = nullptr;
    AlbumCardList *m_list = nullptr;
    ErrorLabel *m_noAlbums = nullptr;
    AlbumCategoryHeader *m_header = nullptr;
    AppBarRecord *m_record = nullptr;
    std::shared_ptr<FloatingRecordRoom> m_recordRoom;
};
