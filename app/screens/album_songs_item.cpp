/*
 * Builds an album episode row: a text column of title, optional subtitle and a hidden download
 * bar, beside web page, download, cancel, share and text buttons, in a card of fixed height. build
 * makes the widgets and their wiring once; bind stores the episode, its index, the whole list,
 * album and category, and refresh fills texts, button visibility and the share menu from them.
 * Download state comes from a SongDownloads, either given by setDownloads or made on first use by
 * downloads(); its changed signal for this episode's id redraws the bar and the cancel button. A
 * tap on the card plays m_songs from m_index.
 */
#include "album_songs_item.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "navigation/navigator.h"
#include "screens/album_category_item.h"
#include "screens/elided_label.h"
#include "screens/share_popup_menu_android.h"
#include "screens/show_song_play_page.h"
#include "screens/song_downloads.h"
#include "screens/song_html_text_page.h"
#include "screens/song_item.h"
#include "screens/web_page_opener.h"
#include "utils/song_html.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

// Public statics used both as the buttons' tooltips and as their accessible names.
const QString AlbumSongsItem::webPageTip = QStringLiteral("打开网页");
const QString AlbumSongsItem::downloadTip = QStringLiteral("下载音频");
const QString AlbumSongsItem::shareTip = QStringLiteral("分享");
const QString AlbumSongsItem::textTip = QStringLiteral("查看文字稿");

namespace {

constexpr int kIconSize = 24;
constexpr int kMinRowHeight = 64;

// True only for a present, non-empty string, so an empty title counts as missing and the fallbacks
// below take over.
bool hasText(const std::optional<QString> &s)
{
    return s && !s->isEmpty();
}

// An auto-raised icon button in the theme's secondary colour; its tooltip doubles as its
// accessible name, and it takes focus by Tab only.
QToolButton *makeIconButton(QWidget *parent, const QString &name, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(materialIcon(icon, Theme::current().secondary, kIconSize));
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

AlbumSongsItem::AlbumSongsItem(Song song, int index, QList<Song> songs, Album album,
    std::optional<AlbumCategory> albumCategory, QWidget *parent)
    : TappableCard(parent)
{
    // build must come first: bind and refresh write into the widgets it makes.
    build();
    bind(std::move(song), index, std::move(songs), std::move(album), std::move(albumCategory));
}

AlbumSongsItem::~AlbumSongsItem() = default;

void AlbumSongsItem::build()
{
    setObjectName(QStringLiteral("albumSongsItem"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const ColorScheme &scheme = Theme::current();

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = Theme::font(14);
    titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, scheme.onSurface);
    m_title->setPalette(titlePalette);

    m_subtitle = new ElidedLabel(this);
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitle->setFont(Theme::font(12));
    QPalette subtitlePalette = m_subtitle->palette();
    QColor dimmed = scheme.onSurface;
    dimmed.setAlpha(170);
    subtitlePalette.setColor(QPalette::WindowText, dimmed);
    m_subtitle->setPalette(subtitlePalette);

    // A thin bar under the texts while a download runs; its place is kept,
    // so rows keep one height.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setAccessibleName(QStringLiteral("下载进度"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(progressPolicy);
    QColor track = scheme.onSurface;
    track.setAlpha(40);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 1px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 1px; background: %2; }")
            .arg(track.name(QColor::HexArgb), scheme.secondary.name()));
    m_progress->hide();

    // The web page and the text share their icon; the tooltips tell them apart.
    m_webPageButton
        = makeIconButton(this, QStringLiteral("webPageButton"), QStringLiteral("text_fields"), webPageTip);
    m_downloadButton = makeIconButton(
        this, QStringLiteral("downloadButton"), QStringLiteral("file_download"), downloadTip);
    m_shareButton = new SharePopupMenuAndroid(this);
    m_shareButton->setAccessibleName(shareTip);
    m_shareButton->setFocusPolicy(Qt::TabFocus);
    m_textButton = makeIconButton(this, QStringLiteral("textButton"), QStringLiteral("text_fields"), textTip);
    // Shown only while this episode's download runs.
    m_cancelButton = makeIconButton(
        this, QStringLiteral("cancelDownloadButton"), QStringLiteral("close"), SongItem::cancelDownloadTip);
    m_cancelButton->hide();
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        // The id is read at click time, so after a rebind a click cancels the episode shown now;
        // with no store there is nothing to cancel.
        if (m_downloads)
            m_downloads->cancel(m_song.id);
    });

    connect(m_webPageButton, &QToolButton::clicked, this, &AlbumSongsItem::openWebPage);
    connect(m_downloadButton, &QToolButton::clicked, this, &AlbumSongsItem::startDownload);
    connect(m_textButton, &QToolButton::clicked, this, &AlbumSongsItem::openTextPage);
    // Only the card's own tap plays the list; the buttons have their own slots above.
    connect(this, &TappableCard::tapped, this, &AlbumSongsItem::showSongPlayPage);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addStretch(1);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addSpacing(2);
    texts->addWidget(m_progress);
    texts->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    buttons->addWidget(m_webPageButton);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_shareButton);
    buttons->addWidget(m_textButton);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 4, 8);
    row->setSpacing(12);
    // Stretch 1 gives the texts all spare width, so long titles are elided while the buttons keep
    // their size at the end.
    row->addLayout(texts, 1);
    row->addLayout(buttons);

    // One height for one-line and two-line rows: lists place rows by index.
    setFixedHeight(qMax(kMinRowHeight, row->sizeHint().height()));
}

void AlbumSongsItem::bind(
    Song song, int index, QList<Song> songs, Album album, std::optional<AlbumCategory> albumCategory)
{
    m_song = std::move(song);
    m_index = index;
    m_songs = std::move(songs);
    m_album = std::move(album);
    m_albumCategory = std::move(albumCategory);
    // Clears a press left over from the episode shown before.
    resetPress();
    refresh();
}

void AlbumSongsItem::refresh()
{
    const QString title = titleText(m_song);
    const std::optional<QString> subtitle = subtitleText(m_song);
    m_title->setFullText(title);
    m_subtitle->setFullText(subtitle.value_or(QString()));
    m_subtitle->setVisible(subtitle.has_value());
    setAccessibleName(title);
    setAccessibleDescription(subtitle.value_or(QString()));

    // The button shows only for an episode hasSongHtml accepts; openWebPage still checks that
    // there is an address.
    m_webPageButton->setVisible(hasSongHtml(m_song));
    m_textButton->setVisible(m_song.textContent.has_value());

    m_shareButton->setAuthor(shareAuthor(m_song));
    m_shareButton->setName(m_song.albumtitle.value_or(QString()));
    m_shareButton->setSrc(m_song.path);
    // The poster is the category's image, or none when the album was opened without a category.
    m_shareButton->setPoster(m_albumCategory
            ? std::optional<QString>(AlbumCategoryItem::imageUrl(*m_albumCategory))
            : std::nullopt);
    m_shareButton->setSong(m_song);
    // Shared as the episode itself, not as a link: the link flag is off and the address is empty.
    m_shareButton->setIsShareUrl(false);
    m_shareButton->setShareUrl(QString());
    m_shareButton->setIconColor(Theme::current().secondary);

    // Last, so a rebind also shows the new episode's download state rather than the old one's.
    refreshDownload();
}

void AlbumSongsItem::setDownloads(SongDownloads *downloads)
{
    // The same store again needs no rewiring.
    if (downloads == m_downloads)
        return;
    // Drops every connection from the old store to this row, so its changed signals stop arriving
    // here.
    if (m_downloads)
        disconnect(m_downloads, nullptr, this, nullptr);
    m_downloads = downloads;
    if (m_downloads) {
        // The signal carries a song id; m_song is read when it fires, so a reused row reacts only
        // to the episode it shows now.
        connect(m_downloads, &SongDownloads::changed, this, [this](qint64 songId) {
            if (songId == m_song.id)
                refreshDownload();
        });
    }
    // Redrawn at once, since the new store may already hold a running download of this episode.
    refreshDownload();
}

SongDownloads *AlbumSongsItem::downloads()
{
    // A row with no store from a list makes its own, parented to the row; setDownloads also wires
    // its signal.
    if (!m_downloads)
        setDownloads(new SongDownloads(this));
    return m_downloads;
}

void AlbumSongsItem::refreshDownload()
{
    // No store, or no entry for this id, means no download runs: bar and cancel button are hidden.
    const std::optional<SongDownloads::Progress> progress
        = m_downloads ? m_downloads->progress(m_song.id) : std::nullopt;
    m_progress->setVisible(progress.has_value());
    m_cancelButton->setVisible(progress.has_value());
    if (!progress)
        return;
    if (progress->total > 0) {
        // Progress in thousandths: 3,000 of 12,000 bytes gives 3,000 * 1000 / 12,000 = 250, a
        // quarter of the bar; the clamp keeps an overshoot at 1000.
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp<qint64>(progress->received * 1000 / progress->total, 0, 1000)));
    } else {
        // Size not known yet: a busy bar.
        m_progress->setRange(0, 0);
    }
}

QList<QWidget *> AlbumSongsItem::focusChain() const
{
    // The cancel button is in the chain whether it is shown or not.
    return { const_cast<AlbumSongsItem *>(this), m_webPageButton, m_downloadButton, m_cancelButton, m_shareButton,
        m_textButton };
}

void AlbumSongsItem::openWebPage()
{
    // An episode can have the flags of a page without an address for one.
    if (getHtmlUrl(m_song).isEmpty())
        return;
    WebPageOpener::openSongPage(this, m_song);
}

void AlbumSongsItem::openTextPage()
{
    // Without a navigator above the row, the tap does nothing.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // The text page is pushed with no route name and the standard transition.
    navigator->push(PageRoute { new SongHtmlTextPage(m_song), QString(), PageTransition::Standard });
}

void AlbumSongsItem::startDownload()
{
    // downloads() makes a store if the row has none; the file is named by downloadFileName.
    downloads()->start(this, m_song, downloadFileName(m_song));
}

void AlbumSongsItem::showSongPlayPage()
{
    // Copies: the new queue outlives this row, which a list may rebind.
    ::showSongPlayPage(this, m_songs, m_index, std::nullopt, m_album, m_albumCategory);
}

QString AlbumSongsItem::titleText(const Song &song)
{
    // A programme's episode with an empty title shows artistTime, the same text as its subtitle,
    // so both lines then read alike.
    if (song.artistId)
        return hasText(song.title) ? *song.title : SongItem::artistTime(song);
    if (hasText(song.title))
        return *song.title;
    // An empty album title falls through to the album name, which may itself be absent, giving an
    // empty title.
    if (hasText(song.albumtitle))
        return *song.albumtitle;
    return song.albumName.value_or(QString());
}

std::optional<QString> AlbumSongsItem::subtitleText(const Song &song)
{
    // Only a programme's episode has a second line; nullopt makes refresh hide it.
    if (!song.artistId)
        return std::nullopt;
    return SongItem::artistTime(song);
}

QString AlbumSongsItem::shareAuthor(const Song &song)
{
    // An empty title counts as missing, so the album title, or an empty string, is used instead.
    if (hasText(song.title))
        return *song.title;
    return song.albumtitle.value_or(QString());
}

QString AlbumSongsItem::downloadFileName(const Song &song)
{
    // Album title "  Talk  " gives "Talk.mp3"; with album title and title both blank, id 42 gives
    // "42.mp3".
    QString base = song.albumtitle.value_or(QString()).trimmed();
    if (base.isEmpty())
        base = titleText(song).trimmed();
    if (base.isEmpty())
        base = QString::number(song.id);
    return base + QStringLiteral(".mp3");
}
