/*
 * Draws and measures verse rows. The text is split at its first newline into a Chinese line and an
 * optional English line, each wrapped to the same width. sizeHint and paint both derive that width
 * from rowWidth and wrap with the same fonts, so the painted lines break exactly where the
 * measured height assumed.
 */
#include "bible_verse_delegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

#include "widgets/theme.h"

namespace {
constexpr qreal kCardRadius = 6.0;
constexpr int kSelectedAlpha = 70;
// Text is never laid out narrower than this, however narrow the list.
constexpr int kMinTextWidth = 40;
} // namespace

BibleVerseDelegate::BibleVerseDelegate(QAbstractItemView *view)
    : QStyledItemDelegate(view)
    , m_view(view)
{ }

BibleVerseDelegate::~BibleVerseDelegate() = default;

int BibleVerseDelegate::rowWidth(const QStyleOptionViewItem &option) const
{
    // The viewport's width is used first; before the list has a width the item's rect is used, and
    // 400 if that is empty too.
    if (m_view && m_view->viewport()->width() > 0)
        return m_view->viewport()->width();
    return option.rect.width() > 0 ? option.rect.width() : 400;
}

namespace {

// The English line is set Latin-first: in the CJK face its quotes and
// apostrophes are full-width and leave gaps inside words ("can ’ t").
QFont latinFirst(QFont font)
{
    font.setFamilies({ QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC") });
    return font;
}

struct VerseLines
{
    QString chinese;
    QString english; // empty when the verse has none
};

VerseLines splitLines(const QString &text)
{
    // Only the first newline splits: "甲\nabc" gives "甲" and "abc", and any later newlines stay in
    // the English part.
    const qsizetype br = text.indexOf(QLatin1Char('\n'));
    if (br < 0)
        return { text, QString() };
    return { text.left(br), text.mid(br + 1) };
}

int wrappedHeight(const QFont &font, int width, const QString &text)
{
    // A rect about a million pixels high never clips, so the bounding height counts every wrapped
    // line.
    return QFontMetrics(font).boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
}

} // namespace

QSize BibleVerseDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int width = rowWidth(option);
    // A 60-wide list leaves 60 − 32 = 28, which is raised to 40.
    const int textWidth = qMax(kMinTextWidth, width - 2 * horizontalMargin);
    const QFont font = index.data(Qt::FontRole).value<QFont>();
    const VerseLines lines = splitLines(index.data(Qt::DisplayRole).toString());
    int height = wrappedHeight(font, textWidth, lines.chinese);
    // Row height is the Chinese block plus the English block plus 16 pixels of vertical margin.
    if (!lines.english.isEmpty())
        height += wrappedHeight(latinFirst(font), textWidth, lines.english);
    return QSize(width, height + 2 * verticalMargin);
}

void BibleVerseDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ColorScheme &scheme = Theme::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool focused = (option.state & QStyle::State_HasFocus) && m_view && m_view->hasFocus();
    // The card stays 4 pixels inside the row on each side and 1 pixel above and below, so
    // neighbouring cards never touch.
    const QRectF card = QRectF(option.rect).adjusted(cardInset, 1, -cardInset, -1);
    QColor fill = Qt::transparent;
    if (selected) {
        fill = scheme.secondary;
        fill.setAlpha(kSelectedAlpha);
    } else if (hovered) {
        fill = scheme.surface;
    }
    // A selected row under the mouse lightens its tint by 15% rather than taking the hover fill.
    if (selected && hovered)
        fill = fill.lighter(115);
    painter->setPen(focused ? QPen(scheme.secondary, 1) : QPen(Qt::NoPen));
    painter->setBrush(fill);
    // Only a row that has a fill or focus draws a card; the half-pixel inset keeps the 1-pixel
    // ring sharp and inside the card.
    if (fill.alpha() > 0 || focused)
        painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);

    const QFont font = index.data(Qt::FontRole).value<QFont>();
    const VerseLines lines = splitLines(index.data(Qt::DisplayRole).toString());
    painter->setPen(scheme.onBackground);
    // The width sizeHint() wrapped the text for, so the lines break alike.
    const int textWidth = qMax(kMinTextWidth, rowWidth(option) - 2 * horizontalMargin);
    QRect text(option.rect.left() + horizontalMargin, option.rect.top() + verticalMargin, textWidth,
        option.rect.height() - 2 * verticalMargin);
    painter->setFont(font);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines.chinese);
    if (!lines.english.isEmpty()) {
        const QFont english = latinFirst(font);
        // The English line starts below the Chinese block's wrapped height, the same amount
        // sizeHint added.
        text.setTop(text.top() + wrappedHeight(font, textWidth, lines.chinese));
        painter->setFont(english);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, lines.english);
    }
    painter->restore();
}
