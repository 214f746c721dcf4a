#include "search_album_card.h"

#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "navigation/screen_door.h"
#include "widgets/theme.h"

namespace {

constexpr int kTitleSize = 16;
constexpr int kPadding = 12;

} // namespace

SearchAlbumCard::SearchAlbumCard(QWidget *parent)
    : TappableCard(parent)
{
    setObjectName(QStringLiteral("searchAlbumCard"));
    setFixedSize(side, side);
    connect(this, &TappableCard::tapped, this, &SearchAlbumCard::tap);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignCenter);
    // The card's size is fixed: a long name may not stretch it.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    QFont font = Theme::font(kTitleSize);
    font.setWeight(QFont::Medium);
    m_title->setFont(font);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, Theme::current().onSurface);
    m_title->setPalette(palette);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    layout->addWidget(m_title);
}

SearchAlbumCard::~SearchAlbumCard() = default;

void SearchAlbumCard::bind(Album album)
{
    m_album = std::move(album);
    resetPress();
    m_title->setText(m_album.name);
    setAccessibleName(m_album.name);
    // The whole name on hover, for one the card cuts off.
    setToolTip(Qt::convertFromPlainText(m_album.name));
}

void SearchAlbumCard::showAlbumDetail(QWidget *context, const Album &album)
{
    ScreenDoor::openAlbum(context, album, std::nullopt);
}

void SearchAlbumCard::tap()
{
    // A copy: the push may rebind this card while it runs.
    const Album album = m_album;
    showAlbumDetail(this, album);
}
