/*
 * Shows one episode as a list row of one fixed height: optional artwork, a title and a second
 * line, a thin download bar, and buttons for the web page, download, cancel, share and, when the
 * options ask for it, the text page. build creates every widget once from the options, and bind,
 * through present, fills them from an episode; bind may be called again to reuse the row for
 * another episode. Download state is kept in a SongDownloads, either handed in by the list or
 * created on the first download. That object's changed signal for the bound episode's id drives
 * refreshDownload, which shows the bar and cancel button only while a download runs. A tap runs
 * the action given with the latest bind.
 */
#include "song_item.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QTextDocument>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "navigation/screen_door.h"
#include "widgets/elided_label.h"
#include "widgets/icon_button.h"
#include "screens/share_popup_menu_android.h"
#include "screens/song_downloads.h"
#include "screens/web_page_opener.h"
#include "utils/song_html.h"
#include "widgets/material_icon.h"
#include "widgets/network_avatar.h"
#include "widgets/theme.h"

const QString SongItem::webPageTip = QStringLiteral("打开网页");
const QString SongItem::downloadTip = QStringLiteral("下载音频");
const QString SongItem::cancelDownloadTip = QStringLiteral("取消下载");
const QString SongItem::shareTip = QStringLiteral("分享");
const QString SongItem::textTip = QStringLiteral("查看文字稿");

namespace {

constexpr int kAvatarSize = 40;
constexpr int kIconSize = 24;
// Lower limit for the fixed row height set at the end of build; a taller layout hint wins.
constexpr int kMinRowHeight = 64;

// An absent value and an empty one count alike, so an empty avatarSq hides the artwork.
bool hasText(const std::optional<QString> &s)
{
    return s && !s->isEmpty();
}

// An accent icon button of the row, named for the tests and the shortcut filter.
QToolButton *rowButton(QWidget *parent, const QString &name, const QString &icon, const QString &tip)
{
    QToolButton *button
        = makeIconButton(materialIcon(icon, Theme::current().secondary, kIconSize), tip, parent, kIconSize);
    button->setObjectName(name);
    return button;
}

} // namespace

SongItem::SongItem(Options options, QWidget *parent)
    : TappableCard(parent)
    , m_options(options)
{
    build();
}

// The row is built with programme options before bind runs, since present writes into the widgets
// that build creates.
SongItem::SongItem(Song song, Artist artist, TapAction onTap, QWidget *parent)
    : SongItem(Options::programme(), parent)
{
    bind(std::move(song), artist, std::move(onTap));
}

SongItem::~SongItem() = default;

void SongItem::build()
{
    setObjectName(QStringLiteral("songItem"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const ColorScheme &scheme = Theme::current();
    const bool programme = m_options.texts == Options::Texts::Programme;

    if (m_options.artwork) {
        m_avatar = new NetworkAvatar(kAvatarSize, this);
        m_avatar->setObjectName(QStringLiteral("avatar"));
    }

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    // An album's rows are denser, their title a little stronger.
    QFont titleFont = Theme::font(programme ? 15 : 14);
    if (!programme)
        titleFont.setWeight(QFont::Medium);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, scheme.onSurface);
    m_title->setPalette(titlePalette);

    m_subtitle = new ElidedLabel(this);
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    m_subtitle->setFont(Theme::font(12));
    Theme::setSecondaryText(m_subtitle, scheme.onSurface);

    // A thin bar under the texts; its place is kept while no download runs,
    // so rows keep one height.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("downloadProgress"));
    m_progress->setAccessibleName(QStringLiteral("下载进度"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    QSizePolicy progressPolicy = m_progress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(progressPolicy);
    // The bar's track is the surface text colour at alpha 40 of 255, about 16% opaque; the filled
    // part takes the accent colour.
    QColor track = scheme.onSurface;
    track.setAlpha(40);
    m_progress->setStyleSheet(
        QStringLiteral("QProgressBar { border: none; border-radius: 1px; background: %1; }"
                       "QProgressBar::chunk { border-radius: 1px; background: %2; }")
            .arg(track.name(QColor::HexArgb), scheme.secondary.name()));
    m_progress->hide();

    // The web page and the text share their icon; the tooltips tell them apart.
    m_webPageButton
        = rowButton(this, QStringLiteral("webPageButton"), QStringLiteral("text_fields"), webPageTip);
    m_downloadButton
        = rowButton(this, QStringLiteral("downloadButton"), QStringLiteral("file_download"), downloadTip);
    // Shown only while this episode's download runs.
    m_cancelButton
        = rowButton(this, QStringLiteral("cancelDownloadButton"), QStringLiteral("close"), cancelDownloadTip);
    m_cancelButton->hide();
    m_shareButton = new SharePopupMenuAndroid(this);
    m_shareButton->setAccessibleName(shareTip);
    // Reached by Tab but not focused by a click.
    m_shareButton->setFocusPolicy(Qt::TabFocus);
    if (m_options.textPageButton) {
        m_textButton = rowButton(this, QStringLiteral("textButton"), QStringLiteral("text_fields"), textTip);
        connect(m_textButton, &QToolButton::clicked, this, &SongItem::openTextPage);
    }

    connect(m_webPageButton, &QToolButton::clicked, this, &SongItem::openWebPage);
    connect(m_downloadButton, &QToolButton::clicked, this, &SongItem::startDownload);
    // With no downloads object nothing can be running for this row, so the press does nothing.
    connect(m_cancelButton, &QToolButton::clicked, this, [this] {
        if (m_downloads)
            m_downloads->cancel(m_song.id);
    });
    connect(this, &TappableCard::tapped, this, &SongItem::tap);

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
    if (m_textButton)
        buttons->addWidget(m_textButton);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m_avatar ? 12 : 16, 8, 4, 8);
    row->setSpacing(12);
    if (m_avatar)
        row->addWidget(m_avatar, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addLayout(buttons);

    // One height for every row, with or without artwork or a second line:
    // lists place rows by index.
    setFixedHeight(qMax(kMinRowHeight, row->sizeHint().height()));
    // Until an episode with artwork is bound.
    if (m_avatar)
        m_avatar->hide();
}

void SongItem::bind(Song song, const Artist &artist, TapAction onTap)
{
    // The share texts are derived from song before it is moved into present; reversing the order
    // would read a moved-from episode.
    const SongTexts::Share share = SongTexts::programmeRowShare(song, artist);
    present(std::move(song), share, std::move(onTap));
}

void SongItem::bind(Song song, const std::optional<AlbumCategory> &albumCategory, TapAction onTap)
{
    const SongTexts::Share share = SongTexts::albumRowShare(song, albumCategory);
    present(std::move(song), share, std::move(onTap));
}

void SongItem::present(Song song, const SongTexts::Share &share, TapAction onTap)
{
    m_song = std::move(song);
    m_onTap = std::move(onTap);
    resetPress();

    if (m_avatar) {
        // The avatar is cleared as well as hidden, so a reused row never shows the previous
        // episode's picture.
        if (hasText(m_song.avatarSq)) {
            m_avatar->setUrl(QUrl(*m_song.avatarSq));
            m_avatar->show();
        } else {
            m_avatar->setUrl(QUrl());
            m_avatar->hide();
        }
    }

    const bool programme = m_options.texts == Options::Texts::Programme;
    const QString title = programme ? SongTexts::title(m_song) : SongTexts::albumRowTitle(m_song);
    // A programme's row keeps its second line even when it is empty.
    const std::optional<QString> subtitle = programme
        ? std::optional<QString>(SongTexts::programmeAndDate(m_song))
        : SongTexts::albumRowSubtitle(m_song);
    m_title->setFullText(title);
    m_subtitle->setFullText(subtitle.value_or(QString()));
    // A programme row always has a value here, so its second line stays visible even when empty;
    // an album row drops it when the subtitle is absent.
    m_subtitle->setVisible(subtitle.has_value());
    setAccessibleName(title);
    setAccessibleDescription(subtitle.value_or(QString()));

    // Visibility follows hasSongHtml, but openWebPage checks separately that an address exists.
    m_webPageButton->setVisible(hasSongHtml(m_song));
    if (m_textButton)
        m_textButton->setVisible(m_song.textContent.has_value());

    m_shareButton->setAuthor(share.author);
    m_shareButton->setName(share.name);
    m_shareButton->setSrc(m_song.path);
    m_shareButton->setPoster(share.poster);
    m_shareButton->setSong(m_song);
    // Clears any ready link set earlier, so the press shares the page built from the fields above.
    m_shareButton->setIsShareUrl(false);
    m_shareButton->setShareUrl(QString());
    m_shareButton->setIconColor(Theme::current().secondary);

    // A reused row takes on the new episode's download state, or hides the bar if it has none.
    refreshDownload();
}

void SongItem::setDownloads(SongDownloads *downloads)
{
    // Returning early keeps the changed handler from being connected twice to the same object.
    if (downloads == m_downloads)
        return;
    // Drops every connection from the old object to this row, so its signals no longer refresh it.
    if (m_downloads)
        disconnect(m_downloads, nullptr, this, nullptr);
    m_downloads = downloads;
    if (m_downloads) {
        connect(m_downloads, &SongDownloads::changed, this, [this](qint64 songId) {
            // A shared object announces changes for every episode of the list, so only this row's
            // episode triggers a refresh.
            if (songId == m_song.id)
                refreshDownload();
        });
    }
    refreshDownload();
}

SongDownloads *SongItem::downloads()
{
    // Created on demand with this row as parent; other rows cannot see the downloads it starts.
    if (!m_downloads)
        setDownloads(new SongDownloads(this));
    return m_downloads;
}

void SongItem::refreshDownload()
{
    const std::optional<SongDownloads::Progress> progress
        = m_downloads ? m_downloads->progress(m_song.id) : std::nullopt;
    m_progress->setVisible(progress.has_value());
    m_cancelButton->setVisible(progress.has_value());
    if (!progress)
        return;
    // received is scaled to per-mille because the bar takes ints: 1,500,000 of 6,000,000 bytes
    // gives 1,500,000 × 1000 / 6,000,000 = 250. The clamp keeps a received count above total at
    // 1000.
    if (progress->total > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(std::clamp<qint64>(progress->received * 1000 / progress->total, 0, 1000)));
    } else {
        // Size not known yet: a busy bar.
        m_progress->setRange(0, 0);
    }
}

QList<QWidget *> SongItem::focusChain() const
{
    // The row itself comes first, then the buttons in the order they are laid out; the cancel
    // button is listed even while it is hidden.
    QList<QWidget *> chain { const_cast<SongItem *>(this), m_webPageButton, m_downloadButton, m_cancelButton,
        m_shareButton };
    if (m_textButton)
        chain << m_textButton;
    return chain;
}

void SongItem::openWebPage()
{
    // An episode can have the flags of a page without an address for one.
    if (getHtmlUrl(m_song).isEmpty())
        return;
    WebPageOpener::openSongPage(this, m_song);
}

void SongItem::openTextPage()
{
    ScreenDoor::openTextPage(this, m_song);
}

void SongItem::startDownload()
{
    // The file name follows the same programme or album choice as the row's texts.
    const QString fileName = m_options.texts == Options::Texts::Programme
        ? SongTexts::downloadFileName(m_song)
        : SongTexts::albumDownloadFileName(m_song);
    // The row is passed as context: its window shows the toasts and its scopes supply the
    // usage-mark processor.
    downloads()->start(this, m_song, fileName);
}

void SongItem::tap()
{
    // A copy: the action may rebind this row (or end it) while it runs.
    const TapAction action = m_onTap;
    if (action)
        action();
}
