/*
 * Builds a category tile: a round network picture and the bold, elided name stacked and centred
 * between two stretches, with a tap opening the category's album list through the screen door. On
 * each resize the picture's diameter is worked out from the room the tile leaves above the name,
 * between 40 and 112.
 */
#include "album_category_item.h"

#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "navigation/screen_door.h"
#include "widgets/elided_label.h"
#include "utils/image_host.h"
#include "widgets/network_avatar.h"
#include "widgets/theme.h"

namespace {
constexpr int kMinAvatar = 40;
constexpr int kMaxAvatar = 112;
constexpr int kNameSize = 14;
} // namespace

AlbumCategoryItem::AlbumCategoryItem(AlbumCategory albumCategory, QWidget *parent)
    : TappableCard(parent)
    , m_albumCategory(std::move(albumCategory))
{
    setObjectName(QStringLiteral("albumCategoryItem"));
    setAccessibleName(m_albumCategory.name);

    // Starts at the smallest diameter until the first resize sets the real one.
    m_avatar = new NetworkAvatar(kMinAvatar, this);
    m_avatar->setObjectName(QStringLiteral("avatar"));
    m_avatar->setProperty("heroTag", m_albumCategory.name);
    // The same address the album list's header loads.
    m_avatar->setUrl(QUrl(imageUrl(m_albumCategory)));

    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    QFont font = Theme::font(kNameSize);
    font.setBold(true);
    m_name->setFont(font);
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, Theme::current().onSurface);
    m_name->setPalette(palette);
    m_name->setFullText(m_albumCategory.name);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    layout->addStretch(1);
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    layout->addWidget(m_name);
    layout->addStretch(1);

    // A tap anywhere on the card opens the category.
    connect(this, &TappableCard::tapped, this, &AlbumCategoryItem::showAlbumCategoryDetail);
}

AlbumCategoryItem::~AlbumCategoryItem() = default;

QString AlbumCategoryItem::imageUrl(const AlbumCategory &albumCategory, const CdnSettings &cdn)
{
    return imageHostUrl(albumCategory.image, cdn);
}

void AlbumCategoryItem::resizeEvent(QResizeEvent *event)
{
    TappableCard::resizeEvent(event);
    // The picture takes what the tile leaves above the name.
    const int room = qMin(width() * 6 / 10, height() - m_name->sizeHint().height() - 20);
    // Held between 40 and 112, so a tiny tile still shows a picture and a large one does not grow
    // it further.
    const int diameter = qBound(kMinAvatar, room, kMaxAvatar);
    // Setting an equal diameter is skipped, so a resize that keeps it does no work on the picture.
    if (diameter != m_avatar->diameter())
        m_avatar->setDiameter(diameter);
}

void AlbumCategoryItem::showAlbumCategoryDetail()
{
    ScreenDoor::openAlbumCategory(this, m_albumCategory);
}
