/*
 * Builds one album's page: a top bar with its name, a share button holding the album's web address
 * and the small record, over a state view whose loaded face is the episode list. The page finds
 * the episode processor in its scope, sends it a fetch for the album at once, lets the error face
 * retry the same fetch, and turns each processor state into a face, filling the list on a load. A
 * tap on a row plays the list's songs from that row.
 */
#include "album_detail_page.h"

#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "bloc/overloaded.h"
#include "blocs/song_bloc.h"
#include "scope/scope.h"
#include "widgets/page_app_bar.h"
#include "screens/player/app_bar_record.h"
#include "screens/share_popup_menu_android.h"
#include "screens/show_song_play_page.h"
#include "screens/song_item_list.h"
#include "widgets/state_view.h"

const QString AlbumDetailPage::errorText = QStringLiteral("Something went wrong");
const QString AlbumDetailPage::shareTip = QStringLiteral("分享专辑");

namespace {

// An absent text becomes JSON null rather than an empty string.
nlohmann::ordered_json textOrNull(const std::optional<QString> &text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

} // namespace

AlbumDetailPage::AlbumDetailPage(Album album, std::optional<AlbumCategory> albumCategory, QWidget *parent)
    : QWidget(parent)
    , m_album(std::move(album))
    , m_albumCategory(std::move(albumCategory))
{
    setObjectName(QStringLiteral("albumDetailPage"));
    setAutoFillBackground(true);

    m_list = new SongItemList(SongItem::Options::album());
    m_list->setOnTap([this](int index) {
        // The list is shared, not copied: the new queue holds it.
        showSongPlayPage(this, m_list->songs(), index, std::nullopt, m_album, m_albumCategory);
    });
    m_states = new StateView(this);
    m_states->setLoadedView(m_list);
    m_states->setErrorText(errorText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(m_states, 1);

    // The page asks for its episodes when it is made: every opening of the
    // album loads them again.
    const std::shared_ptr<SongBloc> bloc = Scope::lookupFrom<SongBloc>(this);
    // Online fetch of this album's episodes; the same value is kept for the retry.
    FetchSong fetch;
    fetch.albumId = m_album.id;
    fetch.albumOnline = true;
    bloc->add(fetch);
    // The retry holds the processor weakly and does nothing once it is gone or closed, so a late
    // tap never revives it.
    m_states->setRetry([weak = std::weak_ptr<SongBloc>(bloc), fetch] {
        if (const std::shared_ptr<SongBloc> b = weak.lock(); b && !b->isClosed())
            b->add(fetch);
    });

    m_states->follow(bloc,
        Overloaded { [](const SongLoading &) { return StateView::Face::Loading; },
            [this](const SongLoaded &s) {
                // The rows are filled before the loaded face shows, so the list never appears
                // empty between the two.
                m_list->setSongs(s.songs, m_albumCategory);
                return StateView::Face::Loaded;
            },
            [](const SongError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

AlbumDetailPage::~AlbumDetailPage() = default;

QWidget *AlbumDetailPage::buildTopBar()
{
    auto *bar = new PageAppBar(m_album.name, this);

    m_shareButton = new SharePopupMenuAndroid(bar);
    m_shareButton->setToolTip(shareTip);
    m_shareButton->setAccessibleName(shareTip);
    m_shareButton->setAuthor(m_album.name);
    // Only the album name is shared as the author; the name stays empty.
    m_shareButton->setName(QString());
    m_shareButton->setIsShareUrl(true);
    m_shareButton->setShareUrl(_getAlbumShareUrl(m_album));
    m_shareButton->setIconColor(Qt::white);
    bar->addTrailing(m_shareButton);

    m_record = new AppBarRecord(bar);
    bar->addTrailing(m_record);
    return bar;
}

QString AlbumDetailPage::_getAlbumShareUrl(const Album &album, const CdnSettings &cdn)
{
    // ordered_json keeps members in the order they are set here.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = album.id;
    json["name"] = album.name.toStdString();
    // A missing category id becomes null, whereas a missing artist id below becomes 0.
    json["albumCategoryId"] = album.albumCategoryId ? nlohmann::ordered_json(*album.albumCategoryId)
                                                    : nlohmann::ordered_json(nullptr);
    json["songCount"] = album.songCount;
    json["artistId"] = album.artistId.value_or(0);
    json["artistName"] = textOrNull(album.artistName);
    json["shortName"] = textOrNull(album.shortName);
    // Compact, with non-ASCII text as it is; text that is not UTF-8 (a
    // lone surrogate) is replaced rather than failing the share.
    const std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    // The JSON is joined raw, braces and quotes included.
    return QStringLiteral("https://") + cdn.webAppUrl + QStringLiteral("/#/album?album=")
        + QString::fromStdString(text);
}
