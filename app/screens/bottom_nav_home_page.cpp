#include "bottom_nav_home_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegion>
#include <QToolButton>
#include <QVBoxLayout>

#include "blocs/abp_mark_bloc.h"
#include "navigation/back_guard.h"
#include "navigation/screen_door.h"
#include "providers/song_model.h"
#include "scope/scope.h"
#include "screens/album_category_screen.h"
#include "screens/artist_category_screen.h"
#include "screens/bible_book_embbed_home_page.h"
#include "widgets/floating_record_room.h"
#include "screens/home_more_embbed_page.h"
#include "widgets/page_app_bar.h"
#include "screens/player/app_bar_record.h"
#include "utils/share_util.h"
#include "widgets/material_icon.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

const QString BottomNavHomePage::title = QStringLiteral("Lumora");
const QString BottomNavHomePage::searchTip = QStringLiteral("搜索");
const QString BottomNavHomePage::shareTip = QStringLiteral("分享 app");
const QString BottomNavHomePage::playingNote
    = QStringLiteral("音频播放中...\n为了更好的播放体验，请不要退出 app。\n如果需要使用其他 app 的话，请 "
                     "返回桌面，谢谢。\n以后会优化后台音频播放功能。");

namespace {

constexpr int kNavHeight = 60;
constexpr int kNavIconSize = 24;
constexpr int kNavLabelSize = 12;
constexpr int kIdleNavAlpha = 153; // 60 %

struct NavItem
{
    QString label;
    QString icon;
};

// The sections in the order of the navigation bar.
const QList<NavItem> &navItems()
{
    static const QList<NavItem> items {
        { QStringLiteral("电台节目"), QStringLiteral("radio") },
        { QStringLiteral("Verdell"), QStringLiteral("apps") },
        { QStringLiteral("中英文圣经"), QStringLiteral("menu_book") },
        { QStringLiteral("更多"), QStringLiteral("more_horiz") },
    };
    return items;
}

// The transparent round surface the floating record sits on, with a soft
// shadow around it in the theme's surface colour.
class RecordSurface : public QWidget
{
public:
    static constexpr int shadow = BottomNavHomePage::recordShadow;

    explicit RecordSurface(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("homeRecord"));
        const int side = BottomNavHomePage::recordSurfaceDiameter + 2 * shadow;
        setFixedSize(side, side);
        // Round to the mouse too: the corners pass clicks to the section below.
        setMask(QRegion(rect(), QRegion::Ellipse));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = BottomNavHomePage::recordSurfaceDiameter / 2.0;
        const QRectF disc(shadow, shadow, 2 * radius, 2 * radius);
        // A low surface: the shadow falls a little lower than the disc and
        // fades within a few pixels. The disc itself stays clear.
        const QPointF centre = disc.center() + QPointF(0, 1);
        QRadialGradient gradient(centre, radius + shadow);
        QColor inner = Theme::current().surface;
        QColor outer = inner;
        inner.setAlpha(220);
        outer.setAlpha(0);
        gradient.setColorAt(radius / (radius + shadow), inner);
        gradient.setColorAt(1.0, outer);
        QPainterPath ring;
        ring.addEllipse(centre, radius + shadow, radius + shadow);
        QPainterPath inside;
        inside.addEllipse(disc);
        painter.fillPath(ring.subtracted(inside), gradient);
    }
};

} // namespace

BottomNavHomePage::BottomNavHomePage(QWidget *parent)
    : QWidget(parent)
    , m_songModel(Scope::lookupFrom<SongModel>(this))
{
    setObjectName(QStringLiteral("bottomNavHomePage"));
    setAutoFillBackground(true);

    // The bar first: lookups by name find its children before any of a
    // section's. Tab goes from the bar's actions to the navigation items,
    // then into the section, whose content is made later.
    QWidget *appBar = buildAppBar();

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("homeBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_body->installEventFilter(this);
    // Every list a section makes, at any depth and time, finds it.
    m_recordRoom = FloatingRecordRoom::provideOver(m_body);

    auto *divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("bottomNavDivider"));
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, Theme::current().surface);
    divider->setPalette(dividerPalette);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(appBar);
    column->addWidget(m_body, 1);
    column->addWidget(divider);
    column->addWidget(buildBottomNav());

    // Made after the body, so it lies above the body and every section.
    m_recordSurface = new RecordSurface(this);
    m_record = new AppBarRecord(m_recordSurface);
    auto *surfaceLayout = new QVBoxLayout(m_recordSurface);
    surfaceLayout->setContentsMargins(0, 0, 0, 0);
    surfaceLayout->addWidget(m_record, 0, Qt::AlignCenter);

    new BackGuard(this, [this] { return mayLeave(); });
    connect(m_songModel.get(), &SongModel::changed, this, &BottomNavHomePage::followQueue);

    showSection(m_selectedIndex);
    paintNavItems();
    followQueue();
}

BottomNavHomePage::~BottomNavHomePage() = default;

QWidget *BottomNavHomePage::buildAppBar()
{
    // The first page: nothing to go back to.
    auto *bar = new PageAppBar(title, PageAppBar::Options { .back = false }, this);
    QToolButton *search
        = bar->addIconAction(QStringLiteral("homeSearchButton"), QStringLiteral("search"), searchTip);
    connect(search, &QToolButton::clicked, this, &BottomNavHomePage::navigationSearch);
    QToolButton *share
        = bar->addIconAction(QStringLiteral("homeShareButton"), QStringLiteral("share"), shareTip);
    connect(share, &QToolButton::clicked, this, &BottomNavHomePage::shareApp);
    return bar;
}

QWidget *BottomNavHomePage::buildBottomNav()
{
    auto *nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("bottomNav"));
    nav->setAutoFillBackground(true);
    QPalette palette = nav->palette();
    palette.setColor(QPalette::Window, Theme::current().primary);
    nav->setPalette(palette);
    nav->setFixedHeight(kNavHeight);
    // The style's raised panel under a hovered tool button is heavy for a
    // navigation bar: a faint wash marks the item under the pointer, and
    // the keyboard focus keeps a visible outline.
    nav->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 14); }"
                       "QToolButton:focus { border: 1px solid rgba(255, 255, 255, 60); }"));

    auto *row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < navItems().size(); ++i) {
        const NavItem &item = navItems()[i];
        auto *button = new QToolButton(nav);
        button->setObjectName(QStringLiteral("navItem%1").arg(i));
        button->setText(item.label);
        button->setAccessibleName(item.label);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setIconSize(QSize(kNavIconSize, kNavIconSize));
        button->setFont(Theme::font(kNavLabelSize));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QToolButton::clicked, this, [this, i] { _onItemTapped(i); });
        row->addWidget(button);
        m_navItems.append(button);
    }
    return nav;
}

void BottomNavHomePage::paintNavItems()
{
    const ColorScheme &scheme = Theme::current();
    QColor idle = scheme.onPrimary;
    idle.setAlpha(kIdleNavAlpha);
    for (int i = 0; i < m_navItems.size(); ++i) {
        QToolButton *button = m_navItems[i];
        const bool selected = i == m_selectedIndex;
        const QColor colour = selected ? scheme.secondary : idle;
        button->setIcon(materialIcon(navItems()[i].icon, colour, kNavIconSize));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, colour);
        button->setPalette(palette);
        // Screen readers say which section is shown.
        button->setAccessibleDescription(selected ? QStringLiteral("已选中") : QString());
    }
}

QWidget *BottomNavHomePage::buildSection(int index)
{
    switch (index) {
    case 0:
        return new ArtistCategoryScreen(m_body);
    case 1:
        return new AlbumCategoryScreen({ 4000, 4001, 4002 }, m_body);
    case 2:
        return new BibleBookEmbbedHomePage(m_body);
    default:
        return new HomeMoreEmbbedPage(m_body);
    }
}

void BottomNavHomePage::showSection(int index)
{
    // Made anew on every switch: a section starts afresh (first tab, top of
    // its lists, lists loaded again), as on its first visit.
    delete m_section.data();
    m_section = buildSection(index);
    m_bodyLayout->addWidget(m_section);
    m_section->show();
}

void BottomNavHomePage::_onItemTapped(int index)
{
    if (index < 0 || index >= sectionCount || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    showSection(index);
    paintNavItems();
}

void BottomNavHomePage::navigationSearch()
{
    ScreenDoor::openSearch(this);
}

void BottomNavHomePage::shareApp()
{
    // The share gets plain values only and runs on by itself (its task frees
    // itself when done), so nothing here waits for it or dangles after it.
    // The mark goes out at once, whatever becomes of the share.
    const QWidget *w = window();
    shareAppTinyUrl(shareAnchorRect(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())));
    Scope::lookupFrom<AbpMarkBloc>(this)->add(MarkAppShared {});
}

void BottomNavHomePage::followQueue()
{
    // The surface stands for the queue: nothing of it, not even its shadow,
    // shows before a queue is set.
    const bool hasQueue = m_songModel->songs().has_value();
    m_recordSurface->setVisible(hasQueue);
    m_recordRoom->setHeight(hasQueue ? recordRoom : 0);
    if (hasQueue) {
        placeRecord();
        m_recordSurface->update();
    }
}

void BottomNavHomePage::placeRecord()
{
    if (!m_recordSurface)
        return; // the body is laid out before the surface is made
    // The disc, not its shadow, keeps the margin to the body's edges.
    const QRect body = m_body->geometry();
    const int inset = recordMargin - RecordSurface::shadow;
    const QSize size = m_recordSurface->size();
    m_recordSurface->move(
        body.x() + body.width() - inset - size.width(), body.y() + body.height() - inset - size.height());
    m_recordSurface->raise();
}

bool BottomNavHomePage::mayLeave()
{
    if (!m_songModel->isPlaying())
        return true;
    const ColorScheme &scheme = Theme::current();
    ToastStyle style;
    style.duration = playingNoteDuration;
    style.background = scheme.background;
    style.textColor = scheme.secondary;
    style.fontSize = 12;
    Toast::show(this, playingNote, style);
    return false;
}

void BottomNavHomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeRecord();
}

bool BottomNavHomePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeRecord();
    return QWidget::eventFilter(watched, event);
}
