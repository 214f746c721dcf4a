/*
 * Builds the programme tile: an avatar above a bold one-line name and a description of up to two
 * lines. Each text sits in a ClampedLabel that wraps and elides it to the width the tile gives.
 * The constructor builds the widgets once, and bind swaps the programme they show, so a recycled
 * tile reuses the same children. A tap copies the bound programme and opens its detail through
 * ScreenDoor.
 */
#include "artist_item.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

#include "config/global_cdn_config.h"
#include "navigation/screen_door.h"
#include "utils/image_host.h"
#include "widgets/network_avatar.h"
#include "widgets/theme.h"

namespace {

constexpr int kNameSize = 14;
constexpr int kSmallBodySize = 12;

// Text laid out centred in at most maxLines lines of the width it gets; the
// last line ends in "…" when the text goes on. The full text is the
// accessible name and, when cut, the tooltip.
class ClampedLabel : public QLabel
{
public:
    ClampedLabel(int maxLines, QWidget *parent)
        : QLabel(parent)
        , m_maxLines(maxLines)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // The width comes from the tile, never from the text.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }

    void setFullText(const QString &text)
    {
        m_full = text.simplified();
        setAccessibleName(m_full);
        relayout();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        relayout();
    }

private:
    void relayout()
    {
        const int width = contentsRect().width();
        QStringList lines;
        bool cut = false;
        // With no width yet, or no text, the whole text stays as one line; the next resize lays it
        // out again.
        if (width <= 0 || m_full.isEmpty()) {
            lines << m_full;
        } else {
            QTextLayout layout(m_full, font());
            layout.beginLayout();
            for (;;) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(width);
                // Lines are taken as laid out until one slot is left. With maxLines 1 (the name),
                // the first line already lands here, so the whole text is elided into it. With
                // maxLines 2, the second line lands here, when lines.size() is 1.
                if (lines.size() == m_maxLines - 1) {
                    // The last line takes all the rest, cut to fit.
                    const QString rest = m_full.mid(line.textStart()).trimmed();
                    const QString elided = fontMetrics().elidedText(rest, Qt::ElideRight, width);
                    // The elided text differs from the rest only when an ellipsis was added, and
                    // only then is the tooltip set.
                    cut = elided != rest;
                    lines << elided;
                    break;
                }
                // Each earlier line is cut out by its own start and length, and the spaces at the
                // break are trimmed.
                lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
            }
            layout.endLayout();
        }
        const QString shown = lines.join(QLatin1Char('\n'));
        // Height is recomputed only when the shown lines change, so resizes that give the same
        // lines leave it alone.
        if (text() != shown) {
            setText(shown);
            // The height is line spacing times the number of lines, and never less than one line.
            setFixedHeight(fontMetrics().lineSpacing() * int(qMax<qsizetype>(1, lines.size())));
        }
        setToolTip(cut ? Qt::convertFromPlainText(m_full) : QString());
    }

    const int m_maxLines;
    QString m_full;
};

} // namespace

ArtistItem::ArtistItem(Artist artist, QWidget *parent)
    : TappableCard(parent)
{
    build();
    bind(std::move(artist));
}

ArtistItem::~ArtistItem() = default;

void ArtistItem::build()
{
    setObjectName(QStringLiteral("artistItem"));
    connect(this, &TappableCard::tapped, this, &ArtistItem::tap);
    const ColorScheme &scheme = Theme::current();

    m_avatar = new NetworkAvatar(avatarDiameter, this);
    m_avatar->setObjectName(QStringLiteral("avatar"));

    m_name = new ClampedLabel(1, this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    QFont nameFont = Theme::font(kNameSize);
    nameFont.setBold(true);
    m_name->setFont(nameFont);
    QPalette namePalette = m_name->palette();
    namePalette.setColor(QPalette::WindowText, scheme.onSurface);
    m_name->setPalette(namePalette);

    m_oneword = new ClampedLabel(maxOnewordLines, this);
    m_oneword->setObjectName(QStringLiteral("onewordLabel"));
    m_oneword->setFont(Theme::font(kSmallBodySize));
    Theme::setSecondaryText(m_oneword, scheme.onSurface);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(2);
    column->addWidget(m_name);
    column->addSpacing(2);
    column->addWidget(m_oneword);
    column->addStretch(1);
}

void ArtistItem::bind(Artist artist)
{
    m_artist = std::move(artist);
    resetPress();

    // A hidden avatar takes no room: the texts move up to the middle.
    if (const std::optional<QString> url = avatarUrl(m_artist)) {
        m_avatar->setUrl(QUrl(*url));
        m_avatar->show();
    } else {
        m_avatar->setUrl(QUrl());
        // The URL is cleared as well as the avatar hidden, so a rebound tile keeps no address from
        // the programme it showed before.
        m_avatar->hide();
    }
    // Both labels are created as ClampedLabel in build, so these downcasts hold.
    static_cast<ClampedLabel *>(m_name)->setFullText(m_artist.name);
    static_cast<ClampedLabel *>(m_oneword)->setFullText(m_artist.oneword);
    setAccessibleName(m_artist.name);
    setAccessibleDescription(m_artist.oneword);
}

std::optional<QString> ArtistItem::avatarUrl(const Artist &artist)
{
    if (!artist.artMedium)
        return std::nullopt;
    // For example, shortName abc gives abc.png on the image host.
    return imageHostUrl(artist.shortName + QStringLiteral(".png"));
}

void ArtistItem::showArtistDetail(QWidget *context, const Artist &artist)
{
    ScreenDoor::openArtist(context, artist);
}

void ArtistItem::tap()
{
    // A copy: the push may rebind this tile while it runs.
    const Artist artist = m_artist;
    showArtistDetail(this, artist);
}
