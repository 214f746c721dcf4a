/*
 * Shows a programme's past entries as tabs, with one list of album cards per tab, under a top bar
 * holding the programme's name and the record. The page follows the ArtistPastBloc from its scope.
 * On a loaded state, showPasts rebuilds every tab and list, keeping the tab bar, the stack and
 * m_pasts in step by index. A click, or Return, Enter or Space on the current row, goes through
 * openAlbum. openAlbum checks both indices and opens the album with the archive's category.
 */
#include "artist_past_page.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStackedWidget>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QVBoxLayout>

#include <utility>

#include "bloc/overloaded.h"
#include "blocs/artist_past_bloc.h"
#include "navigation/navigator.h"
#include "navigation/screen_door.h"
#include "scope/scope.h"
#include "widgets/elided_label.h"
#include "widgets/page_app_bar.h"
#include "screens/player/app_bar_record.h"
#include "widgets/state_view.h"
#include "widgets/theme.h"

namespace {

constexpr int kCardHeight = 52;
constexpr int kCardGapV = 4;
constexpr int kCardGapH = 8;
constexpr qreal kCardRadius = 8.0;
constexpr int kMinTabWidth = 48;

// Tabs that share the bar's width equally; the bar never scrolls.
class EqualTabBar : public QTabBar
{
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize size = QTabBar::tabSizeHint(index);
        // Every tab gets an equal share: a 300-pixel bar with 3 tabs gives each 100. With no tabs,
        // or no width yet, the style's hint stands.
        if (count() > 0 && width() > 0)
            size.setWidth(width() / count());
        return size;
    }
    // Small, so the window can still be made narrower than the tabs' texts.
    QSize minimumTabSizeHint(int index) const override
    {
        QSize size = QTabBar::minimumTabSizeHint(index);
        // The minimum is capped at 48 pixels; a smaller style minimum is kept as it is.
        size.setWidth(qMin(size.width(), kMinTabWidth));
        return size;
    }
};

// An album as a card with its name.
class AlbumCardDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ColorScheme &scheme = Theme::current();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The card fills the row less 8.5 on each side, 4.5 at the top and 0.5 at the bottom. The
        // 4 at the top is the gap sizeHint adds, so rows stack as 52-pixel cards 4 apart.
        const QRectF card
            = QRectF(option.rect).adjusted(kCardGapH + 0.5, kCardGapV + 0.5, -kCardGapH - 0.5, -0.5);
        const bool hover = option.state & QStyle::State_MouseOver;
        const bool focus = option.state & QStyle::State_HasFocus;
        // Keyboard focus shows as a 1.5-wide outline in the secondary colour, and a hovered card
        // is drawn lighter.
        painter->setPen(focus ? QPen(scheme.secondary, 1.5) : Qt::NoPen);
        painter->setBrush(hover ? scheme.surface.lighter(115) : scheme.surface);
        painter->drawRoundedRect(card, kCardRadius, kCardRadius);

        const QString name = index.data(Qt::DisplayRole).toString();
        painter->setFont(Theme::font(15));
        painter->setPen(scheme.onSurface);
        // The name sits 16 inside the card on each side and is elided to the width left.
        const QRectF textRect = card.adjusted(16, 0, -16, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
            painter->fontMetrics().elidedText(name, Qt::ElideRight, int(textRect.width())));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        // Every row is 56 high (52 card plus 4 gap), which matches the uniform item sizes the
        // lists are set to.
        return QSize(option.rect.width(), kCardHeight + kCardGapV);
    }
};

} // namespace

ArtistPastPage::ArtistPastPage(Artist artist, QWidget *parent)
    : QWidget(parent)
    , m_artist(std::move(artist))
{
    setObjectName(QStringLiteral("artistPastPage"));
    setAutoFillBackground(true);

    auto *body = new QWidget(this);
    m_tabs = new EqualTabBar(body);
    m_tabs->setObjectName(QStringLiteral("pastTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideRight);
    m_tabs->setDrawBase(true);
    m_tabs->setFont(Theme::font(14));
    // The ignored horizontal policy lets the layout give the bar any width, which tabSizeHint then
    // splits.
    m_tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_tabs->setCursor(Qt::PointingHandCursor);
    m_views = new QStackedWidget(body);
    m_views->setObjectName(QStringLiteral("pastViews"));
    // Tab index and stack index stay equal because showPasts adds each tab together with its list.
    connect(m_tabs, &QTabBar::currentChanged, m_views, &QStackedWidget::setCurrentIndex);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(4);
    bodyLayout->addWidget(m_tabs);
    bodyLayout->addWidget(m_views, 1);

    m_states = new StateView(this);
    // The tab bar and the stack show only once the state view switches to its loaded face.
    m_states->setLoadedView(body);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildTopBar());
    layout->addWidget(m_states, 1);

    using Face = StateView::Face;
    m_states->follow(Scope::lookupFrom<ArtistPastBloc>(this),
        Overloaded { [](const ArtistPastLoading &) { return Face::Loading; },
            [this](const ArtistPastLoaded &s) {
                showPasts(s.artistPasts, s.albumCategory);
                return Face::Loaded;
            },
            [](const ArtistPastError &) { return Face::Error; }, [](const auto &) { return Face::Empty; } });
}

ArtistPastPage::~ArtistPastPage() = default;

QWidget *ArtistPastPage::buildTopBar()
{
    auto *bar = new PageAppBar(m_artist.name, this);
    QLabel *title = bar->titleLabel();
    title->setObjectName(QStringLiteral("titleLabel"));
    // Selectable like the detail screen's title; the name may be wanted elsewhere.
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    bar->addTrailing(new AppBarRecord(bar));
    return bar;
}

void ArtistPastPage::showPasts(const QList<ArtistPast> &pasts, std::optional<AlbumCategory> category)
{
    m_pasts = pasts;
    m_category = std::move(category);

    // Blocked signals stop currentChanged from reaching the stack while it is rebuilt; both
    // indices are set by hand at the end.
    const QSignalBlocker blockTabs(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (QListView *list : std::as_const(m_lists)) {
        m_views->removeWidget(list);
        // Each old list leaves the stack first and is deleted once control returns to the event
        // loop.
        list->deleteLater();
    }
    m_lists.clear();

    // Tab i and stack page i are added together, so m_pasts, m_lists, the tabs and the stack share
    // indices.
    for (int i = 0; i < m_pasts.size(); ++i) {
        const ArtistPast &past = m_pasts.at(i);
        m_tabs->addTab(past.title);
        m_tabs->setTabToolTip(i, past.title);
        QListView *list = buildAlbumList(past, i);
        m_lists << list;
        m_views->addWidget(list);
    }
    if (!m_pasts.isEmpty()) {
        m_tabs->setCurrentIndex(0);
        m_views->setCurrentIndex(0);
    }
}

QListView *ArtistPastPage::buildAlbumList(const ArtistPast &past, int tab)
{
    const ColorScheme &scheme = Theme::current();
    QStringList names;
    names.reserve(past.albums.size());
    for (const Album &album : past.albums)
        names << album.name;

    auto *list = new QListView(m_views);
    list->setObjectName(QStringLiteral("albumList%1").arg(tab));
    list->setAccessibleName(past.title);
    auto *model = new QStringListModel(names, list);
    list->setModel(model);
    list->setItemDelegate(new AlbumCardDelegate(list));
    list->setUniformItemSizes(true);
    list->setFrameShape(QFrame::NoFrame);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Mouse tracking and the hover attribute give the delegate State_MouseOver for the card under
    // the cursor.
    list->setMouseTracking(true);
    list->viewport()->setAttribute(Qt::WA_Hover);
    list->viewport()->setCursor(Qt::PointingHandCursor);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, scheme.background);
    list->setPalette(palette);
    connect(list, &QListView::clicked, this,
        [this, tab](const QModelIndex &index) { openAlbum(tab, index.row()); });
    // The page filters the list's keys so that Return, Enter and Space open the current album.
    list->installEventFilter(this);
    return list;
}

QListView *ArtistPastPage::albumList(int tab) const
{
    return tab >= 0 && tab < m_lists.size() ? m_lists.at(tab) : nullptr;
}

bool ArtistPastPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // watched maps back to its tab by its position in m_lists; any other object gives -1 and
        // falls through.
        const int tab = int(m_lists.indexOf(qobject_cast<QListView *>(watched)));
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (tab >= 0 && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            const QModelIndex current = m_lists.at(tab)->currentIndex();
            if (current.isValid()) {
                openAlbum(tab, current.row());
                // The key is consumed only when the list has a current row; otherwise it goes on
                // to the default handling.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ArtistPastPage::openAlbum(int tab, int row)
{
    // A tab or row outside the loaded pasts does nothing.
    if (tab < 0 || tab >= m_pasts.size() || row < 0 || row >= m_pasts.at(tab).albums.size())
        return;
    // Every entry's albums open with the one category the archive came with.
    ScreenDoor::openAlbum(this, m_pasts.at(tab).albums.at(row), m_category);
}
