#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "config/global_cdn_config.h"
#include "models/album.h"
#include "models/album_category.h"

class AppBarRecord;
class SharePopupMenuAndroid;
class SongItemList;
class StateView;

// One album: a bar with its name, the share button (the album's share
// address) and the small record, and below it the album's episodes as
// rows, loaded by the screen's episode processor when the page is made: a
// spinner meanwhile, "Something went wrong" in red when they cannot be
// loaded. A tap on a row plays the album's list from that episode.
class AlbumDetailPage : public QWidget
{
    Q_OBJECT
public:
    static const QString errorText;
    static const QString shareTip;

    AlbumDetailPage(Album album, std::optional<AlbumCategory> albumCategory, QWidget *parent = nullptr);
    ~AlbumDetailPage() override;

    const Album &album() const { return m_album; }
    const std::optional<AlbumCategory> &albumCategory() const { return m_albumCategory; }
    StateView *states() const { return m_states; }
    SongItemList *songList() const { return m_list; }
    SharePopupMenuAndroid *shareButton() const { return m_shareButton; }
    AppBarRecord *record() const { return m_record; }

    // The web edition's address of the album: "https://" + webAppUrl +
    // "/#/album?album=" + the album as compact JSON with its members in the
    // order id, name, albumCategoryId, songCount, artistId (0 when absent),
    // artistName, shortName (absent ones null; hidden and sort left out),
    // non-ASCII characters as they are, nothing percent-encoded yet.
    static QString _getAlbumShareUrl(
        const Album &album, const CdnSettings &cdn = GlobalCdnConfig::settings());

private:
    QWidget *buildTopBar();

    const Album m_album;
    const std::optional<AlbumCategory> m_albumCategory;
    StateView *m_states = nullptr;
    SongItemList *m_list = nullptr;
    SharePopupMenuAndroid *m_shareButton = nullptr;
    AppBarRecord *m_record = nullptr;
};
