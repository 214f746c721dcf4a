/*
 * Implements the book tile: a card whose tapped signal leads to tap, a badge (AbbrAvatar) drawn by
 * hand and an eliding name label. The grid calls bind each time it reuses the tile for another
 * book, and tap pushes that book's chapters through ScreenDoor.
 */
#include "bible_book_item.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

#include "navigation/screen_door.h"
#include "widgets/elided_label.h"
#include "widgets/theme.h"

namespace {

constexpr int kNameSize = 14;
constexpr int kAbbrSize = 16;

// Space kept on each side of the badge text when it outgrows the circle.
constexpr int kAbbrPadding = 8;

QFont abbrFont()
{
    QFont font = Theme::font(kAbbrSize);
    font.setBold(true);
    return font;
}

// A filled circle with a short text in its middle; a text too wide for the
// circle stretches it into a pill, so it is never cut.
class AbbrAvatar : public QWidget
{
public:
    AbbrAvatar(int diameter, QWidget *parent)
        : QWidget(parent)
        , m_diameter(diameter)
    {
        setFixedSize(diameter, diameter);
        // Mouse events pass through the badge, so pressing it presses the card underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setText(const QString &text)
    {
        // Rebinding to the same abbreviation skips the measuring and repaint.
        if (text == m_text)
            return;
        m_text = text;
        const int textWidth = QFontMetrics(abbrFont()).horizontalAdvance(m_text);
        // With the 40 diameter, a 30-pixel text needs 30 + 16 = 46 and makes a 46×40 pill, while a
        // 20-pixel text needs 36 and keeps the 40×40 circle.
        setFixedSize(qMax(m_diameter, textWidth + 2 * kAbbrPadding), m_diameter);
        update();
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = Theme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondary);
        // Inset by half a pixel so the antialiased edge stays inside the widget; a radius of half
        // the height rounds both ends fully, giving a circle when the widget is square.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal radius = shape.height() / 2;
        painter.drawRoundedRect(shape, radius, radius);
        painter.setFont(abbrFont());
        painter.setPen(scheme.onSecondary);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    const int m_diameter;
    QString m_text;
};

} // namespace

BibleBookItem::BibleBookItem(QWidget *parent)
    : TappableCard(parent)
{
    setObjectName(QStringLiteral("bibleBookTile"));
    connect(this, &TappableCard::tapped, this, &BibleBookItem::tap);

    m_avatar = new AbbrAvatar(avatarDiameter, this);
    m_avatar->setObjectName(QStringLiteral("abbrAvatar"));

    m_name = new ElidedLabel(this);
    m_name->setObjectName(QStringLiteral("nameLabel"));
    m_name->setFont(Theme::font(kNameSize));
    m_name->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    QPalette palette = m_name->palette();
    palette.setColor(QPalette::WindowText, Theme::current().onSurface);
    m_name->setPalette(palette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(0);
    column->addStretch(1);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(gap);
    column->addWidget(m_name);
    column->addStretch(1);
}

BibleBookItem::~BibleBookItem() = default;

void BibleBookItem::bind(BibleBook book)
{
    m_book = std::move(book);
    // A reused tile must not carry a press left from the book it showed before.
    resetPress();
    // The static cast holds because m_avatar is always the AbbrAvatar made in the constructor.
    static_cast<AbbrAvatar *>(m_avatar)->setText(m_book.abbr);
    m_name->setFullText(m_book.name);
    setAccessibleName(m_book.name);
}

QString BibleBookItem::abbrText() const
{
    return static_cast<AbbrAvatar *>(m_avatar)->text();
}

void BibleBookItem::showChapters(QWidget *context, const BibleBook &book)
{
    ScreenDoor::openChapters(context, book);
}

void BibleBookItem::tap()
{
    // A copy: the push may rebind this tile while it runs.
    const BibleBook book = m_book;
    showChapters(this, book);
}
