/*
 * Paints each row of the play queue as a rounded card. A card has a cell with the position or a
 * music note, a round picture and trailing controls on programme queues, and one or two text lines
 * from SongTexts. controlsOf and controlRect are the single source of control layout for painting,
 * tooltips and hit tests, so what is drawn and what is clickable agree. Round pictures are fetched
 * through m_images, cut into circles and cached by address and pixel ratio. m_loading stops
 * duplicate requests and m_failed stops retries. A left press and release on the same row and
 * control emit tapped or controlTriggered.
 */
#include "playing_now_item_delegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QtMath>

#include <utility>

#include "models/song_texts.h"
#include "page/playing_now_list_model.h"
#include "screens/song_item.h"
#include "utils/song_html.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"

namespace {

constexpr int kCardMarginH = 8;
constexpr int kCardMarginV = 3;
constexpr qreal kCardRadius = 6;
constexpr int kIconSize = 22;
constexpr int kTitleSize = 15;
constexpr int kSubtitleSize = 12;
constexpr int kPositionSize = 13;
constexpr int kGap = 10;
// Round cuts kept for the rows seen lately: a few screens' worth.
constexpr int kAvatarCacheSize = 200;

using Control = PlayingNowItemDelegate::Control;

QString iconName(Control control)
{
    // None maps to an empty name. paint never asks for it, because controlsOf never lists None.
    switch (control) {
    case Control::WebPage:
        return QStringLiteral("text_fields");
    case Control::Download:
        return QStringLiteral("file_download");
    case Control::Share:
        return QStringLiteral("share");
    case Control::None:
        break;
    }
    return QString();
}

// Alpha runs from 0 to 255. For example, 34 gives the faint tint over the current card and 150 or
// 160 gives dimmed text.
QColor faded(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QRect cardOf(const QRect &rowRect)
{
    // The card is the row shrunk by 8 on each side and 3 at top and bottom, leaving a gap between
    // neighbouring cards.
    return rowRect.adjusted(kCardMarginH, kCardMarginV, -kCardMarginH, -kCardMarginV);
}

const PlayingNowListModel *queueOf(const QModelIndex &index)
{
    // The result is null for an index from any other model, and for an invalid index, whose
    // model() is null.
    return qobject_cast<const PlayingNowListModel *>(index.model());
}

QString avatarKey(const QString &address, qreal dpr)
{
    return address + QLatin1Char('@') + QString::number(dpr);
}

} // namespace

PlayingNowItemDelegate::PlayingNowItemDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
    , m_avatars(kAvatarCacheSize)
{ }

PlayingNowItemDelegate::~PlayingNowItemDelegate() = default;

QSize PlayingNowItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Every row of a queue has the same height, so the view can place
    // thousands of rows without asking each one. A narrow width: the list
    // stretches its rows to its own width.
    const PlayingNowListModel *queue = queueOf(index);
    // Every row of a queue has the same height, taken from the model's hasTwoLineRows.
    const int height = queue && queue->hasTwoLineRows() ? twoLineHeight : oneLineHeight;
    return QSize(minimumRowWidth, height);
}

QList<Control> PlayingNowItemDelegate::controlsOf(const QModelIndex &index) const
{
    const PlayingNowListModel *queue = queueOf(index);
    // Only programme queues have controls. Album queues and other models get an empty list, and so
    // no control rects.
    if (!queue || !queue->isProgrammeQueue() || !index.isValid())
        return {};
    QList<Control> controls;
    // WebPage comes first, so when present it sits leftmost, furthest from the edge.
    if (hasSongHtml(queue->songAt(index.row())))
        controls << Control::WebPage;
    controls << Control::Download << Control::Share;
    return controls;
}

QRect PlayingNowItemDelegate::controlRect(
    const QRect &rowRect, const QModelIndex &index, Control control) const
{
    const QList<Control> controls = controlsOf(index);
    const qsizetype at = controls.indexOf(control);
    // A control that this row does not have gives an empty rect, which contains no point and is
    // never hit.
    if (at < 0)
        return QRect();
    // Laid out from the card's right edge, the last control outermost.
    const QRect card = cardOf(rowRect);
    // Example: with WebPage, Download and Share, WebPage has fromRight 3 and Share has fromRight
    // 1. Share's right edge then sits 4 pixels inside the card's right edge, and each earlier
    // control is one controlSize further left.
    const int fromRight = int(controls.size() - at);
    return QRect(card.right() - 4 - fromRight * controlSize + 1, card.center().y() - controlSize / 2,
        controlSize, controlSize);
}

Control PlayingNowItemDelegate::controlAt(
    const QRect &rowRect, const QModelIndex &index, const QPoint &pos) const
{
    // The rects side by side do not overlap, so at most one control matches a point.
    for (const Control control : controlsOf(index)) {
        if (controlRect(rowRect, index, control).contains(pos))
            return control;
    }
    return Control::None;
}

QString PlayingNowItemDelegate::controlLabel(Control control)
{
    // The same words as the programme's own episode rows.
    switch (control) {
    case Control::WebPage:
        return SongItem::webPageTip;
    case Control::Download:
        return SongItem::downloadTip;
    case Control::Share:
        return SongItem::shareTip;
    case Control::None:
        break;
    }
    return QString();
}

bool PlayingNowItemDelegate::helpEvent(
    QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // The painted controls get their tooltips here.
    if (event->type() == QEvent::ToolTip) {
        // The row's rect from option is used so the hit test matches how paint laid out the
        // controls.
        const Control control = controlAt(option.rect, index, event->pos());
        if (control != Control::None) {
            QToolTip::showText(
                event->globalPos(), controlLabel(control), view, controlRect(option.rect, index, control));
            // Passing the control's rect makes the tooltip close once the pointer leaves that
            // control.
            return true;
        }
        QToolTip::hideText();
        // Over the rest of a row the event is consumed and any shown tip is hidden, so the row
        // body never shows the default item tooltip.
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void PlayingNowItemDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const PlayingNowListModel *queue = queueOf(index);
    if (!queue) {
        // Rows of a model that is not a queue get the standard painting.
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const ColorScheme &scheme = Theme::current();
    const Song &song = queue->songAt(index.row());
    const bool programme = queue->isProgrammeQueue();
    const bool current = queue->isCurrent(index.row());
    // Without a device, a ratio of 1 is assumed for the picture cut.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    // save and restore enclose every pen, brush, font and hint change, so nothing leaks to the
    // next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The card; the current entry is tinted with the accent colour.
    const QRect card = cardOf(option.rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(
        (option.state & QStyle::State_MouseOver) ? scheme.surface.lighter(115) : scheme.surface);
    painter->drawRoundedRect(card, kCardRadius, kCardRadius);
    if (current) {
        // The tint is drawn over the plain or hover fill, so a current row that is also hovered
        // shows both.
        painter->setBrush(faded(scheme.secondary, 34));
        painter->drawRoundedRect(card, kCardRadius, kCardRadius);
    }
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(scheme.secondary, 1.5));
        painter->setBrush(Qt::NoBrush);
        // Pulling the rect in by half the 1.5 pen width keeps the focus ring inside the card.
        painter->drawRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), kCardRadius, kCardRadius);
    }

    // The 40-wide cell: the music note on the current entry, else the place.
    const QRect cell(card.left(), card.top(), numberCellWidth, card.height());
    if (current) {
        const QRect iconRect(QPoint(0, 0), QSize(kIconSize, kIconSize));
        materialIcon(QStringLiteral("music_note"), scheme.secondary, kIconSize)
            .paint(painter, QRect(iconRect.translated(cell.center() - iconRect.center())));
    } else {
        painter->setPen(faded(scheme.onSurface, 150));
        painter->setFont(Theme::font(kPositionSize));
        // Positions are shown counting from 1, so row 0 reads "1".
        painter->drawText(cell, Qt::AlignCenter, QString::number(index.row() + 1));
    }

    // Text starts 4 pixels after the cell. With no controls it ends 12 pixels before the card's
    // edge.
    int left = cell.right() + 1 + 4;
    int right = card.right() - 12;

    // Programme rows: the episode's square picture, then the controls at the end.
    if (programme && song.avatarSq) {
        // The picture is centred vertically in the card.
        const QRect place(left, card.center().y() - avatarSize / 2, avatarSize, avatarSize);
        const QPixmap picture = avatar(*song.avatarSq, dpr);
        if (!picture.isNull()) {
            painter->drawPixmap(place, picture);
        } else if (!m_failed.contains(*song.avatarSq)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(scheme.surface.lighter(125));
            painter->drawEllipse(place);
        }
        // The text start moves past the picture's place whether or not a picture was drawn, so
        // text does not jump when it arrives.
        left = place.right() + 1 + kGap;
    }
    const QList<Control> controls = controlsOf(index);
    if (!controls.isEmpty()) {
        for (const Control control : controls) {
            const QRect area = controlRect(option.rect, index, control);
            const QRect iconRect(QPoint(0, 0), QSize(kIconSize, kIconSize));
            materialIcon(iconName(control), scheme.secondary, kIconSize)
                .paint(painter, QRect(iconRect.translated(area.center() - iconRect.center())));
        }
        // controls.first() is the leftmost control, so the text ends 4 pixels before it.
        right = controlRect(option.rect, index, controls.first()).left() - 4;
    }

    // The text: one line, or a title over a smaller second line.
    const QRect text(left, card.top(), qMax(0, right - left), card.height());
    const QString title = SongTexts::queueTitle(song, programme);
    const QString subtitle = SongTexts::queueSubtitle(song, programme);
    QFont titleFont = Theme::font(kTitleSize);
    // Two-line rows make the title medium weight. One-line rows keep the normal weight.
    if (!subtitle.isEmpty())
        titleFont.setWeight(QFont::Medium);
    const QFontMetrics titleMetrics(titleFont);
    const QColor titleColour = current ? scheme.secondary : scheme.onSurface;
    painter->setFont(titleFont);
    painter->setPen(titleColour);
    if (subtitle.isEmpty()) {
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
            titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
    } else {
        QFont subtitleFont = Theme::font(kSubtitleSize);
        const QFontMetrics subtitleMetrics(subtitleFont);
        const int spacing = 3;
        const int block = titleMetrics.height() + spacing + subtitleMetrics.height();
        // Example: a text height of 60, a title line of 20 and a subtitle line of 16 give a block
        // of 39, so the block starts 10 pixels down (rounded down).
        const int top = text.top() + (text.height() - block) / 2;
        painter->drawText(QRect(text.left(), top, text.width(), titleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, titleMetrics.elidedText(title, Qt::ElideRight, text.width()));
        painter->setFont(subtitleFont);
        painter->setPen(faded(scheme.onSurface, 160));
        painter->drawText(
            QRect(text.left(), top + titleMetrics.height() + spacing, text.width(), subtitleMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            subtitleMetrics.elidedText(subtitle, Qt::ElideRight, text.width()));
    }
    painter->restore();
}

bool PlayingNowItemDelegate::editorEvent(
    QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // A persistent index keeps following the row if the queue changes between press and
            // release.
            m_pressedIndex = index;
            // The control under the press is stored and compared with the one under the release.
            m_pressedControl = controlAt(option.rect, index, mouse->position().toPoint());
        }
        // The view still makes the row current (for the keyboard and copy).
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Releases of other buttons are left to the view.
        if (mouse->button() != Qt::LeftButton)
            return false;
        // Both stored values are cleared on every left release, so an old press can never pair
        // with a later release.
        const QPersistentModelIndex pressed = std::exchange(m_pressedIndex, QPersistentModelIndex());
        const Control pressedControl = std::exchange(m_pressedControl, Control::None);
        // A release on another row, or with no recorded press, is not consumed, so the view
        // handles it normally.
        if (!pressed.isValid() || pressed != index)
            return false;
        // Released elsewhere than pressed (off a control, or onto one): no tap.
        const Control control = controlAt(option.rect, index, mouse->position().toPoint());
        if (control != pressedControl)
            return true;
        // A release on the row body emits tapped; a release on a control emits controlTriggered
        // with that control.
        if (control == Control::None)
            Q_EMIT tapped(index);
        else
            Q_EMIT controlTriggered(index, control);
        return true;
    }
    default:
        // Every other event keeps the default handling.
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
}

QPixmap PlayingNowItemDelegate::avatar(const QString &address, qreal dpr) const
{
    const QString key = avatarKey(address, dpr);
    if (const QPixmap *kept = m_avatars.object(key))
        return *kept;
    // Failures are stored by address, so a bad address is not retried at any ratio. Pending loads
    // are stored by key, so a request per ratio is in flight at most once.
    if (m_failed.contains(address) || m_loading.contains(key))
        return QPixmap();

    // The image is requested at device pixels. Example: a size of 40 at ratio 1.25 asks for 50 ×
    // 50.
    const QSize pixels(qCeil(avatarSize * dpr), qCeil(avatarSize * dpr));
    // Marked before asking: a load that fails at once settles inside fetch.
    m_loading.insert(key);
    const std::optional<QImage> now = m_images.fetch(this, QUrl(address), pixels,
        [this, address, dpr](const QImage &image) { settleAvatar(address, image, dpr); });
    // nullopt means the load continues in the background. The key stays in m_loading until
    // settleAvatar runs.
    if (!now)
        return QPixmap();
    // In memory already, painted at once; or no cache to ask.
    m_loading.remove(key);
    if (now->isNull()) {
        // A null image returned at once counts as failed, the same as a null image delivered
        // later.
        m_failed.insert(address);
        return QPixmap();
    }
    keepAvatar(address, *now, dpr);
    // keepAvatar stores the circle in the cache rather than returning it, so the result is read
    // back from there.
    if (const QPixmap *kept = m_avatars.object(key))
        return *kept;
    return QPixmap();
}

void PlayingNowItemDelegate::settleAvatar(const QString &address, const QImage &image, qreal dpr) const
{
    // Clearing the loading mark first lets a later paint ask again if the cut has since left the
    // cache.
    m_loading.remove(avatarKey(address, dpr));
    if (image.isNull())
        m_failed.insert(address);
    else
        keepAvatar(address, image, dpr);
    if (m_view)
        m_view->viewport()->update();
}

void PlayingNowItemDelegate::keepAvatar(const QString &address, const QImage &image, qreal dpr) const
{
    const QSize pixels(qCeil(avatarSize * dpr), qCeil(avatarSize * dpr));
    auto *round = new QPixmap(pixels);
    // The pixel ratio makes drawPixmap into the logical place map the device pixels one to one.
    round->setDevicePixelRatio(dpr);
    round->fill(Qt::transparent);
    QPainter p(round);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF place(0, 0, avatarSize, avatarSize);
    // The circle first, then the image only where it is: smooth edges,
    // which a clip path does not give.
    QPainterPath circle;
    circle.addEllipse(place);
    p.fillPath(circle, Qt::black);
    // SourceIn keeps the drawn image only where the black circle already is, and uses the circle's
    // smooth edge as its alpha.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Cover: the image's centre, cut to a square, fills the circle.
    const QSizeF crop = QSizeF(1, 1).scaled(QSizeF(image.size()), Qt::KeepAspectRatio);
    const QRectF source(
        QPointF((image.width() - crop.width()) / 2, (image.height() - crop.height()) / 2), crop);
    p.drawImage(place, image, source);
    p.end();
    // The circle is stored under the same address and ratio key that avatar looks up.
    m_avatars.insert(avatarKey(address, dpr), round);
}
