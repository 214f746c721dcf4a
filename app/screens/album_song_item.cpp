/*
 * Builds a plain episode row: a title label over a dimmed subtitle label, centred in a card of
 * fixed height. The constructor lays out the labels once and then calls bind, which a list can
 * call again to reuse the row for another episode. Texts come from AlbumSongsItem's static rules,
 * so the plain row and the full row read alike. A tap goes from the card's tapped signal to tap,
 * which runs the action given by the latest bind.
 */
#include "album_song_item.h"

#include <QVBoxLayout>

#include <utility>

#include "screens/album_songs_item.h"
#include "screens/elided_label.h"
#include "widgets/theme.h"

namespace {
// Floor for the fixed height; a taller layout hint wins.
constexpr int kMinRowHeight = 56;
} // namespace

AlbumSongItem::AlbumSongItem(Song song, TapAction onTap, QWidget *parent)
    : TappableCard(parent)
{
    setObjectName(QStringLiteral("albumSongItem"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const ColorScheme &scheme = Theme::current();

    m_title = new ElidedLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = Theme::font(16);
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

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(2);
    // The stretches above and below keep the labels vertically centred in the fixed height,
    // whether one or two lines show.
    layout->addStretch(1);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addStretch(1);
    // One height for one-line and two-line rows.
    setFixedHeight(qMax(kMinRowHeight, layout->sizeHint().height()));

    connect(this, &TappableCard::tapped, this, &AlbumSongItem::tap);
    bind(std::move(song), std::move(onTap));
}

AlbumSongItem::~AlbumSongItem() = default;

void AlbumSongItem::bind(Song song, TapAction onTap)
{
    m_song = std::move(song);
    m_onTap = std::move(onTap);
    // Clears a press left over from the episode shown before, so a reused row does not carry it to
    // the new one.
    resetPress();
    const QString title = AlbumSongsItem::titleText(m_song);
    const std::optional<QString> subtitle = AlbumSongsItem::subtitleText(m_song);
    m_title->setFullText(title);
    m_subtitle->setFullText(subtitle.value_or(QString()));
    // Without a subtitle the label is hidden and the title stands alone, centred.
    m_subtitle->setVisible(subtitle.has_value());
    setAccessibleName(title);
    setAccessibleDescription(subtitle.value_or(QString()));
}

void AlbumSongItem::tap()
{
    // A copy: the action may rebind this row (or end it) while it runs.
    const TapAction action = m_onTap;
    if (action)
        action();
}
