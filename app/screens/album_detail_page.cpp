#include "album_detail_page.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "bloc/overloaded.h"
#include "blocs/song_bloc.h"
#include "navigation/navigator.h"
#include "scope/scope.h"
#include "screens/album_songs_item_list.h"
#include "screens/elided_label.h"
#include "screens/player/app_bar_record.h"
#include "screens/share_popup_menu_android.h"
#include "widgets/material_icon.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"

const QString AlbumDetailPage::errorText = QStringLiteral("Something went wrong");
const QString AlbumDetailPage::backTip = QStringLiteral("返回");
const QString AlbumDetailPage::shareTip = QStringLiteral("分享专辑");

namespace {

constexpr int kIconSize = 24;
constexpr int kTitleSize = 20;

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

    m_list = new AlbumSongsItemList;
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
    FetchSong fetch;
    fetch.albumId = m_album.id;
    fetch.albumOnline = true;
    bloc->add(fetch);

    m_states->follow(bloc,
        Overloaded { [](const SongLoading &) { return StateView::Face::Loading; },
            [this](const SongLoaded &s) {
                m_list->setSongs(s.songs, m_album, m_albumCategory);
                return StateView::Face::Loaded;
            },
            [](const SongError &) { return StateView::Face::Error; },
            [](const auto &) { return StateView::Face::Empty; } });
}

AlbumDetailPage::~AlbumDetailPage() = default;

QWidget *AlbumDetailPage::buildTopBar()
{
    const ColorScheme &scheme = Theme::current();
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, scheme.primary);
    palette.setColor(QPalette::WindowText, scheme.onPrimary);
    bar->setPalette(palette);
    bar->setFixedHeight(barHeight);

    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setIcon(materialIcon(QStringLiteral("arrow_back"), scheme.onPrimary, kIconSize));
    back->setIconSize(QSize(kIconSize, kIconSize));
    back->setToolTip(backTip);
    back->setAccessibleName(backTip);
    back->setCursor(Qt::PointingHandCursor);
    connect(back, &QToolButton::clicked, this, &AlbumDetailPage::goBack);

    auto *title = new ElidedLabel(bar);
    title->setObjectName(QStringLiteral("appBarTitle"));
    QFont font = Theme::font(kTitleSize);
    font.setWeight(QFont::Medium);
    title->setFont(font);
    title->setFullText(m_album.name);

    m_shareButton = new SharePopupMenuAndroid(bar);
    m_shareButton->setToolTip(shareTip);
    m_shareButton->setAccessibleName(shareTip);
    m_shareButton->setAuthor(m_album.name);
    m_shareButton->setName(QString());
    m_shareButton->setIsShareUrl(true);
    m_shareButton->setShareUrl(_getAlbumShareUrl(m_album));
    m_shareButton->setIconColor(Qt::white);

    m_record = new AppBarRecord(bar);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(back);
    row->addWidget(title, 1);
    row->addWidget(m_shareButton);
    row->addWidget(m_record);
    return bar;
}

void AlbumDetailPage::goBack()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->maybePop();
}

QString AlbumDetailPage::_getAlbumShareUrl(const Album &album, const CdnSettings &cdn)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = album.id;
    json["name"] = album.name.toStdString();
    json["albumCategoryId"] = album.albumCategoryId ? nlohmann::ordered_json(*album.albumCategoryId)
                                                    : nlohmann::ordered_json(nullptr);
    json["songCount"] = album.songCount;
    json["artistId"] = album.artistId.value_or(0);
    json["artistName"] = textOrNull(album.artistName);
    json["shortName"] = textOrNull(album.shortName);
    // Compact, with non-ASCII text as it is; text that is not UTF-8 (a
    // lone surrogate) is replaced rather than failing the share.
    const std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return QStringLiteral("https://") + cdn.webAppUrl + QStringLiteral("/#/album?album=")
        + QString::fromStdString(text);
}
