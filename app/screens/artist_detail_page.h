#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "blocs/song_bloc.h"
#include "config/global_cdn_config.h"
#include "models/artist.h"

class ArtistDetailHeader;
class FloatingRecordRoom;
class QWheelEvent;
class SongItemList;
class StateView;

// One programme: its collapsing header and its episodes, in a selectable
// text area with the floating record over the list. While the record shows,
// the list keeps room for it below its last episode (FloatingRecordRoom),
// so the last row's controls can scroll out from under it. Record mode
// shows the programme it is given; short-name mode finds the programme
// first and shows a plain bar until it has it.
//
// The page follows the SongBloc of its screen. Tapping an episode fills
// the play queue with the whole list and opens the player on it.
class ArtistDetailPage : public QWidget
{
    Q_OBJECT
public:
    static const QString errorText;
    static constexpr int bandHeight = 300;
    // The programme whose episodes ship with the app; it has no sort order.
    static constexpr qint64 builtInListProgrammeId = 49;
    // The floating record's side and the space kept to the page's edges.
    static constexpr int recordSide = 56;
    static constexpr int recordMargin = 16;

    // Exactly one of the two is given.
    ArtistDetailPage(
        std::optional<Artist> artist, std::optional<QString> shortName, QWidget *parent = nullptr);
    ~ArtistDetailPage() override;

    // The request the page starts with: by short name; the built-in list
    // for programme 49; the programme's own list for any other.
    static FetchSong firstFetch(const std::optional<Artist> &artist, const std::optional<QString> &shortName);

    // "https://" + webAppUrl + "/#/artist?artist=" + the programme as
    // compact JSON (members id, name, oneword, artMedium, shortName,
    // artistCategoryId, sort, past in that order, absent ones null,
    // non-ASCII text as it is), not percent-encoded.
    static QString _getArtistShareUrl(
        const Artist &artist, const CdnSettings &cdn = GlobalCdnConfig::settings());

    // The programme the page shows; in short-name mode absent until found.
    const std::optional<Artist> &artist() const { return m_artist; }
    bool isShortNameMode() const { return m_shortName.has_value(); }
    // The order flag: false at first, flipped by the sort button.
    bool isReversed() const { return m_reversed; }

    ArtistDetailHeader *header() const { return m_header; }
    StateView *states() const { return m_states; }
    SongItemList *list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    // Short-name mode: the header follows the list's states.
    void showHeaderFor(bool loaded);
    void sort();
    void openPast();
    void openContact();
    void goBack();
    void play(int index);
    void updateBackControl();
    void placeRecord();
    void followRecord();

    // The header shrinks before the list scrolls and grows back once the
    // list is at its top.
    void onListScrolled(int value);
    bool onListWheel(QWheelEvent *event);
    void resetCollapse();

    std::shared_ptr<SongBloc> m_bloc;
    std::optional<Artist> m_artist;
    const std::optional<QString> m_shortName;
    bool m_reversed = false;

    ArtistDetailHeader *m_header = nullptr;
    StateView *m_states = nullptr;
    SongItemList *m_list = nullptr;
    QWidget *m_record = nullptr;
    std::shared_ptr<FloatingRecordRoom> m_recordRoom;

    int m_lastScroll = 0;
    bool m_adjustingScroll = false;
};
