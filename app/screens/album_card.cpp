/*
 * Builds a fixed-height tappable card with an elided title over an elided episode count, styled
 * from the current theme. bind() swaps the album shown, so a list can reuse one card for many
 * albums.
 */
#include "album_card.h"

#include <QVBoxLayout>

#include <utility>

#include "widgets/elided_label.h"
#include "widgets/theme.h"

AlbumCard::AlbumCard(Album album, QWidget *parent)
    : TappableCard(parent)
{
    setObjectName(QStringLiteral("albumCard"));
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
    m_subtitle->setFont(Theme::font(13));
    Theme::setSecondaryText(m_subtitle, scheme.onSurface);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    // One height for every card: the list places cards by index.
    setFixedHeight(layout->sizeHint().height());

    bind(std::move(album));
}

AlbumCard::~AlbumCard() = default;

void AlbumCard::bind(Album album)
{
    m_album = std::move(album);
    // Runs on every bind so a reused card does not carry press state over from the album it showed
    // before.
    resetPress();
    const QString subtitle = subtitleText(m_album);
    m_title->setFullText(m_album.name);
    m_subtitle->setFullText(subtitle);
    // Screen readers get the album name and the same subtitle text that the card shows.
    setAccessibleName(m_album.name);
    setAccessibleDescription(subtitle);
}

QString AlbumCard::subtitleText(const Album &album)
{
    // E.g. songCount 0 gives "共 0 个音频"; the count is printed as it is, with no special case for
    // zero.
    return QStringLiteral("共 ") + QString::number(album.songCount) + QStringLiteral(" 个音频");
}
