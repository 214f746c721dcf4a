#pragma once

#include <QString>

#include "config/global_cdn_config.h"
#include "models/album_category.h"
#include "widgets/tappable_card.h"

class ElidedLabel;
class NetworkAvatar;

// An album category tile of the category grid: a card, tappable as a
// whole, with the category's round picture and its name in bold below it,
// centred. A tap opens the category's album list.
//
// The picture carries the category name as its "heroTag": the album
// list's header carries the same tag.
class AlbumCategoryItem : public TappableCard
{
    Q_OBJECT
public:
    explicit AlbumCategoryItem(AlbumCategory albumCategory, QWidget *parent = nullptr);
    ~AlbumCategoryItem() override;

    const AlbumCategory &albumCategory() const { return m_albumCategory; }
    NetworkAvatar *avatar() const { return m_avatar; }

    // "https://" + image host + "/" + the category's image: the tile's
    // picture, the album list's header and the share picture of the
    // category's episodes.
    static QString imageUrl(
        const AlbumCategory &albumCategory, const CdnSettings &cdn = GlobalCdnConfig::settings());

    // Opens the category's album list on the navigator the tile sits on.
    void showAlbumCategoryDetail();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    AlbumCategory m_albumCategory;
    NetworkAvatar *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
};
